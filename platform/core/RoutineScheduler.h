#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace cd {

class Component;

/// Keeps the running routines and resumes them at their points of the frame.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Runs the routine at once up to its first wait. A routine that finishes
  /// (or fails) within the call still gets a handle, which is then inert.
  RoutineHandle Start(Component& owner, Routine routine);
  /// Safe to call from inside the routine itself: it never resumes again.
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);

  /// Resumes routines waiting for the next frame or for seconds.
  void ResumeFrame();
  /// Resumes routines waiting for the end of the frame.
  void ResumeEndOfFrame();
  std::size_t count() const;

 private:
  struct Entry {
    std::uint64_t id;
    Ref<Component> owner;
    Routine::Handle handle;
    bool dead = false;
  };

  bool Due(const Entry& e, WaitKind phase) const;
  void Run(std::size_t index);
  void ResumeDue(WaitKind phase);
  void Sweep();

  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  int depth_ = 0;  // resumptions in progress; sweeping waits until 0
};

}  // namespace cd
