#pragma once
// The table behind ObjectId: each live object's slot, indexed by the id, with
// the generation that makes an id of a freed slot stale. One per run, held by
// the RunState itself (RunState.h), whose thread-local current run makes a
// Ref's read a few inline instructions.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cd {

class Object;

namespace detail {

struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// Slot 0 is never handed out, so that index 0 with generation 0 is the empty id.
// Invariants (asserted in Object.cpp as objects come and go, and whole by
// CheckTable): no slot has generation 0; a slot with an object is that
// object's, at the object's id; the free list holds each empty slot past 0
// once and nothing else; `live` counts the slots with an object.
struct ObjectTable {
  std::vector<ObjectSlot> slots{1};
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

/// Asserts the invariants above over the whole table (a walk of every slot:
/// for the end of a frame that destroyed something, in builds with asserts).
void CheckTable(const ObjectTable& table);

}  // namespace detail
}  // namespace cd
