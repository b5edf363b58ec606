#pragma once
// The table behind ObjectId: each live object's slot, indexed by the id, with
// the generation that makes an id of a freed slot stale. One per run, held by
// the RunState itself (EngineLocal.h); Object keeps a thread-local pointer to
// the current one, so that a Ref's read is a few inline instructions.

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

/// What a thread reads before it has a run, and after its own has gone: no
/// objects.
extern const ObjectTable kNoObjects;

}  // namespace detail
}  // namespace cd
