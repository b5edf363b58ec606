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
struct ObjectTable {
  std::vector<ObjectSlot> slots{1};
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

}  // namespace detail
}  // namespace cd
