#include "platform/core/Object.h"

#include <vector>

#include "platform/core/Assert.h"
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
    // Invariant: the free list holds only empty slots past slot 0, each once
    // (a slot given out twice would make one object's id read as another).
    CD_ASSERT(index != 0 && index < t.slots.size(), "a free slot is a real slot");
    CD_ASSERT(!t.slots[index].object, "a free slot holds no object");
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  CD_ASSERT(t.slots[index].generation != 0, "no slot has generation 0, the empty id's");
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
  CD_ASSERT(slot.generation == id_.generation, "a live object's slot still has its generation");
  CD_ASSERT(t.live > 0, "the live count covers every object in the table");
  slot.object = nullptr;
  // Skip generation 0 on wrap-around: it marks the empty id.
  if (++slot.generation == 0) slot.generation = 1;
  t.free.push_back(id_.index);
  --t.live;
}

void detail::CheckTable(const ObjectTable& t) {
  std::vector<bool> freed(t.slots.size(), false);
  for (std::uint32_t index : t.free) {
    CD_ASSERT(index != 0 && index < t.slots.size(), "a free slot is a real slot");
    CD_ASSERT(!freed[index], "a slot is on the free list once");
    CD_ASSERT(!t.slots[index].object, "a free slot holds no object");
    freed[index] = true;
  }
  std::size_t live = 0;
  for (std::size_t i = 0; i < t.slots.size(); ++i) {
    const ObjectSlot& slot = t.slots[i];
    CD_ASSERT(slot.generation != 0, "no slot has generation 0, the empty id's");
    if (!slot.object) {
      CD_ASSERT(i == 0 || freed[i], "an empty slot is free");
      continue;
    }
    ++live;
    CD_ASSERT(slot.object->id() == (ObjectId{static_cast<std::uint32_t>(i), slot.generation}),
              "a slot's object has the slot's id");
  }
  CD_ASSERT(live == t.live, "the live count is the number of slots with an object");
}

std::size_t Object::LiveCount() { return table().live; }

void ThrowMissingReference(std::string_view what) { throw MissingReferenceError(std::string(what)); }

}  // namespace cd
