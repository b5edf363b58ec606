#include "platform/core/Object.h"

#include <vector>

#include "platform/core/EngineLocal.h"
#include "platform/core/Errors.h"

namespace cd {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// Slot 0 is never handed out, so that index 0 with generation 0 is the empty id.
struct Table {
  std::vector<Slot> slots{1};
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

Table& table() { return EngineLocal<Table>(); }

}  // namespace

Object::Object() {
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
  Slot& slot = t.slots[id_.index];
  slot.object = nullptr;
  // Skip generation 0 on wrap-around: it marks the empty id.
  if (++slot.generation == 0) slot.generation = 1;
  t.free.push_back(id_.index);
  --t.live;
}

Object* Object::Resolve(ObjectId id) {
  if (id.empty()) return nullptr;
  const Table& t = table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return table().live; }

void ThrowMissingReference(std::string_view what) { throw MissingReferenceError(std::string(what)); }

}  // namespace cd
