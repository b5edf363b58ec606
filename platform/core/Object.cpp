#include "platform/core/Object.h"

#include <vector>

#include "platform/core/EngineLocal.h"
#include "platform/core/Errors.h"

namespace cd {
namespace {

using Table = detail::ObjectTable;

Table& table() { return RunState::Current().objects(); }

}  // namespace

Object::Object() {
  // A thread without an engine gets its own run here, and reads it from now on.
  Table& t = table();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[index].object = this;
  id_ = {index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  // An object outliving its engine's table (or made on another thread's) is
  // not in this table: leave the table alone rather than free another's slot.
  if (id_.index >= t.slots.size() || t.slots[id_.index].object != this) return;
  detail::ObjectSlot& slot = t.slots[id_.index];
  slot.object = nullptr;
  // Skip generation 0 on wrap-around: it marks the empty id.
  if (++slot.generation == 0) slot.generation = 1;
  t.free.push_back(id_.index);
  --t.live;
}

std::size_t Object::LiveCount() { return table().live; }

void ThrowMissingReference(std::string_view what) { throw MissingReferenceError(std::string(what)); }

}  // namespace cd
