#include "platform/core/RoutineScheduler.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd {
namespace {

// Game-time comparisons forgive the rounding of summed frame times: 120
// frames of 1/60 s count as 2 s.
constexpr double kTimeSlack = 1e-7;

// A race runs a few dozen routines at most at once (climbs start one a frame):
// room for them from the start keeps the list from growing mid-race.
constexpr std::size_t kReservedEntries = 64;

}  // namespace

RoutineScheduler::RoutineScheduler() { entries_.reserve(kReservedEntries); }

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_) {
    if (e.handle) e.handle.destroy();
  }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  entries_.push_back({nextId_++, Ref<Component>(&owner), h});
  RoutineHandle handle{entries_.back().id};
  Run(entries_.size() - 1);
  Sweep();
  return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (Entry& e : entries_) {
    if (e.id == handle.id) e.dead = true;
  }
  Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
  ObjectId id = owner.id();
  bool any = false;
  for (Entry& e : entries_) {
    if (e.owner.id() == id && !e.dead) e.dead = any = true;
  }
  // Called for every component that goes or is switched off: most have no routine.
  if (any) Sweep();
}

bool RoutineScheduler::Due(const Entry& e, WaitKind phase) const {
  const auto& p = e.handle.promise();
  const TimeState& t = Engine::Get().time();
  switch (p.wait) {
    case WaitKind::NextFrame: return phase == WaitKind::NextFrame && t.frameCount > p.frame;
    case WaitKind::Seconds:
      return phase == WaitKind::NextFrame && t.frameCount > p.frame && t.time + kTimeSlack >= p.until;
    case WaitKind::EndOfFrame: return phase == WaitKind::EndOfFrame;
    case WaitKind::None: return false;
  }
  return false;
}

void RoutineScheduler::Run(std::size_t index) {
  // Entries may be added while the routine runs: hold the handle, not a reference.
  Routine::Handle h = entries_[index].handle;
  Component* owner = entries_[index].owner.get();
  std::uint64_t id = entries_[index].id;
  h.promise().wait = WaitKind::None;
  ++depth_;
  h.resume();
  --depth_;
  if (h.promise().error) {
    std::exception_ptr error = h.promise().error;
    h.promise().error = nullptr;
    if (owner) {
      SafeCall(*owner, "routine", [&] { std::rethrow_exception(error); });
    }
  }
  if (h.done()) {
    for (Entry& e : entries_) {
      if (e.id == id) e.dead = true;
    }
  }
}

void RoutineScheduler::ResumeDue(WaitKind phase) {
  std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead) continue;
    Component* owner = e.owner.get();
    // A routine ends with its component, and when its object is switched off.
    if (!owner || owner->destroyRequested() || !owner->gameObject()->activeInHierarchy()) {
      e.dead = true;
      continue;
    }
    if (Due(e, phase)) Run(i);
  }
  Sweep();
}

void RoutineScheduler::ResumeFrame() { ResumeDue(WaitKind::NextFrame); }

void RoutineScheduler::ResumeEndOfFrame() { ResumeDue(WaitKind::EndOfFrame); }

void RoutineScheduler::Sweep() {
  // A routine stopped from inside itself is still on the stack: free it later.
  if (depth_ > 0) return;
  std::erase_if(entries_, [](Entry& e) {
    if (!e.dead) return false;
    e.handle.destroy();
    return true;
  });
}

std::size_t RoutineScheduler::count() const {
  std::size_t n = 0;
  for (const Entry& e : entries_) n += e.dead ? 0 : 1;
  return n;
}

}  // namespace cd
