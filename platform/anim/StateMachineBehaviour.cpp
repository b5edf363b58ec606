/*
 * Keeps the process-wide table of behaviour types by class name: Add makes an empty entry,
 * Register fills in its factory, clone function and fields, and Find hands it out by name.
 */
#include "platform/anim/StateMachineBehaviour.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace cd {
namespace {

// The map is a local static, built on first use, because registrations run in static initialisers
// of other files, whose order is not fixed.
std::map<std::string, std::unique_ptr<BehaviourType>, std::less<>>& registry() {
  static std::map<std::string, std::unique_ptr<BehaviourType>, std::less<>> types;
  return types;
}

}  // namespace

const BehaviourField* BehaviourType::FindField(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f->name() == name) return f.get();
  }
  return nullptr;
}

const BehaviourType* BehaviourRegistry::Find(std::string_view name) {
  auto& types = registry();
  auto it = types.find(name);
  return it == types.end() ? nullptr : it->second.get();
}

std::vector<const BehaviourType*> BehaviourRegistry::All() {
  std::vector<const BehaviourType*> out;
  for (const auto& [name, type] : registry()) out.push_back(type.get());
  return out;
}

BehaviourType& BehaviourRegistry::Add(const char* name) {
  auto& types = registry();
  if (types.count(name)) {
    // Two classes under one name is a build mistake, not data.
    std::fprintf(stderr, "state behaviour '%s' registered twice\n", name);
    std::abort();
  }
  auto type = std::make_unique<BehaviourType>();
  type->name_ = name;
  // The type lives on the heap, so this reference stays good after the pointer moves into the map.
  BehaviourType& ref = *type;
  types.emplace(name, std::move(type));
  return ref;
}

}  // namespace cd
