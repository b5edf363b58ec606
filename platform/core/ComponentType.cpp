/*
 * Keeps one process-wide table of component types by name and calls their operations from loosely
 * typed arguments. Add creates an entry with its factory, and Register in the header then fills in
 * its callback flags, fields and methods. Invoke looks up the method, has Coerce fit the argument,
 * then runs the stored call.
 */
#include "platform/core/ComponentType.h"

#include <cstdio>
#include <cstdlib>

namespace cd {
namespace {

// Built on first use, because registrations run during static initialization, in no fixed order
// between source files. std::less<> lets Find search by string_view without building a string.
std::map<std::string, std::unique_ptr<ComponentType>, std::less<>>& registry() {
  static std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types;
  return types;
}

// Converts between the numeric kinds, so that a binding written as 1 calls a
// float operation; text converts to nothing else.
bool Coerce(const MethodArg& in, ArgKind kind, MethodArg& out) {
  switch (kind) {
    // Drops whatever was passed, so an operation without parameters accepts any argument.
    case ArgKind::None: out = std::monostate{}; return true;
    case ArgKind::String:
      if (auto* s = std::get_if<std::string>(&in)) {
        out = *s;
        return true;
      }
      return false;
    case ArgKind::Bool:
    case ArgKind::Int:
    case ArgKind::Float: {
      // Numbers pass through double: 2.7f becomes 2 for Int (cut towards zero) and true for Bool.
      double v;
      if (auto* b = std::get_if<bool>(&in)) v = *b ? 1 : 0;
      else if (auto* i = std::get_if<int>(&in)) v = *i;
      else if (auto* f = std::get_if<float>(&in)) v = *f;
      else return false;
      if (kind == ArgKind::Bool) out = v != 0;
      else if (kind == ArgKind::Int) out = static_cast<int>(v);
      else out = static_cast<float>(v);
      return true;
    }
  }
  return false;
}

}  // namespace

const FieldInfo* ComponentType::FindField(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f->name() == name) return f.get();
  }
  return nullptr;
}

const MethodInfo* ComponentType::FindMethod(std::string_view name) const {
  for (const auto& m : methods_) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

bool ComponentType::Invoke(Component& c, std::string_view method, const MethodArg& arg) const {
  const MethodInfo* m = FindMethod(method);
  if (!m) return false;
  MethodArg converted;
  if (!Coerce(arg, m->arg, converted)) return false;
  // The variant now holds exactly the kind m->arg names, which the std::get inside the stored call
  // relies on.
  m->call(c, converted);
  return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  auto& types = registry();
  auto it = types.find(name);
  return it == types.end() ? nullptr : it->second.get();
}

std::vector<const ComponentType*> ComponentRegistry::All() {
  std::vector<const ComponentType*> out;
  for (const auto& [name, type] : registry()) out.push_back(type.get());
  return out;
}

ComponentType& ComponentRegistry::Add(const char* name, std::function<std::unique_ptr<Component>()> factory) {
  auto& types = registry();
  if (types.count(name)) {
    // Two classes registered under one name is a build mistake, not data.
    std::fprintf(stderr, "component type '%s' registered twice\n", name);
    std::abort();
  }
  auto type = std::make_unique<ComponentType>();
  type->name_ = name;
  type->factory_ = std::move(factory);
  // Taken before the move; the object stays at the same heap address, so the reference remains
  // valid.
  ComponentType& ref = *type;
  types.emplace(name, std::move(type));
  return ref;
}

}  // namespace cd
