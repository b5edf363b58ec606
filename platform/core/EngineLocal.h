#pragma once
// State of a run, one copy per engine. Everything a run changes (the object
// table, the start queue, the loader's stacks, the log's subscribers, the
// trace, settings, screen and render settings, game singletons) lives in the
// current engine's RunState, so that two engines on two threads never share a
// byte of it and each gives the trace a single run gives.
//
// Threading: an engine is current on the thread that made it, from its
// construction to its destruction; there is at most one per thread. A thread
// with no engine (a tool, a test of a plain class) gets a RunState of its own
// that lives until the thread ends; nothing moves from it into a later engine.
//
// Registries filled once at start-up (component and behaviour types, asset
// loaders) stay program-wide: they never change while an engine runs.

#include <cstddef>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/detail/ObjectTable.h"

namespace cd {

class RunState {
 public:
  RunState() = default;
  ~RunState();
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  /// The current engine's state, or this thread's own when no engine runs here.
  static RunState& Current() { return current_ ? *current_ : ThreadOwn(); }
  /// Makes `state` current on this thread (nullptr: the thread's own); returns
  /// the one that was. For the engine.
  static RunState* MakeCurrent(RunState* state);

  /// The piece in `slot`, value-initialised on first use.
  template <class T>
  T& Get(std::size_t slot) {
    if (slot < slots_.size() && slots_[slot].piece) return *static_cast<T*>(slots_[slot].piece);
    return *static_cast<T*>(Make(
        slot, []() -> void* { return new T(); }, [](void* p) { delete static_cast<T*>(p); }));
  }

  /// Destroys every piece, newest first, so a piece may use older ones as it
  /// goes. A piece made again while this runs is destroyed too.
  void Clear();

  /// A fresh slot number; each engine-local variable takes one at start-up.
  static std::size_t NewSlot();

  /// The run's object table (Object.cpp); it outlives every piece.
  detail::ObjectTable& objects() { return objects_; }

 private:
  struct Slot {
    void* piece = nullptr;
    void (*destroy)(void*) = nullptr;
  };

  void* Make(std::size_t slot, void* (*make)(), void (*destroy)(void*));
  static RunState& ThreadOwn();

  // Read inline, without a call: every Ref's read goes through Current().
  static constinit thread_local RunState* current_;

  // First, so that it goes last: the pieces' objects leave it as they go.
  detail::ObjectTable objects_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> made_;  // slots in order of creation
};

/// The current engine's T, value-initialised on first use and destroyed with
/// the engine. One T per engine: for a service's own state struct.
template <class T>
T& EngineLocal() {
  static const std::size_t slot = RunState::NewSlot();
  return RunState::Current().Get<T>(slot);
}

/// The `Instance` of a game singleton: reads and writes like a Ref<T>, with one
/// target per engine. A singleton of one engine is never seen by another.
template <class T>
class InstanceRef {
 public:
  InstanceRef() : slot_(RunState::NewSlot()) {}
  InstanceRef(const InstanceRef&) = delete;

  InstanceRef& operator=(Ref<T> target) {
    ref() = target;
    return *this;
  }
  InstanceRef& operator=(T* target) { return *this = Ref<T>(target); }
  operator Ref<T>() const { return ref(); }

  T* get() const { return ref().get(); }
  T* operator->() const { return ref().operator->(); }
  T& operator*() const { return *ref(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { ref().reset(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Ref<T>& other) const { return ref() == other; }

 private:
  Ref<T>& ref() const { return RunState::Current().Get<Ref<T>>(slot_); }

  const std::size_t slot_;
};

}  // namespace cd
