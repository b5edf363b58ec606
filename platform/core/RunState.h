#pragma once
// The context of a run: its engine, its clock, its object table and every
// other piece of state it changes (the start queue, the loader's stacks, the
// log's subscribers, the trace, settings, screen and render settings, game
// singletons, kept as engine-local pieces: EngineLocal.h). One per engine, so
// that two engines on two threads never share a byte of it and each gives the
// trace a single run gives.
//
// Threading: the calling thread's current run is the one thread-local of the
// engine (RunState::current_ below). An engine's run is current on the thread
// that made the engine, from its construction to its destruction; there is at
// most one engine per thread. A thread with no engine (a tool, a test of a
// plain class) gets a run of its own on first use, with no engine, that lives
// until the thread ends; nothing moves from it into a later engine. Before
// that, and after it has gone, the thread reads an empty run.
//
// Components reach their engine through Component::engine(); the static
// facades (Time, Input, Log, Settings, ...) are calls on the current run.
//
// Registries filled once at start-up (component and behaviour types, asset
// loaders) stay program-wide: they never change while an engine runs.

#include <cstddef>
#include <vector>

#include "platform/core/TimeState.h"
#include "platform/core/detail/ObjectTable.h"

namespace cd {

class Engine;
class Object;

class RunState {
 public:
  RunState() = default;
  ~RunState();
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  /// The current engine's run, or this thread's own when no engine runs here
  /// (made on first use).
  static RunState& Current() { return current_ != &kNoRun ? *current_ : ThreadOwn(); }
  /// The calling thread's engine, or nullptr. Never makes a run.
  static Engine* CurrentEngine() { return current_->engine_; }
  /// Makes `state` current on this thread (nullptr: none, the thread's own
  /// when it has one) and names its engine; returns the one that was. For the
  /// engine.
  static RunState* MakeCurrent(RunState* state, Engine* engine);

  /// The engine this run belongs to; nullptr for a thread's own.
  Engine* engine() const { return engine_; }
  TimeState& time() { return time_; }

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
  /// The current run's table, for Ref reads: inline, no call, never a new run.
  static const detail::ObjectTable& CurrentObjects() { return current_->objects_; }

 private:
  struct Slot {
    void* piece = nullptr;
    void (*destroy)(void*) = nullptr;
  };

  void* Make(std::size_t slot, void* (*make)(), void (*destroy)(void*));
  static RunState& ThreadOwn();

  /// What a thread reads while it has no run: no engine, no objects.
  static RunState kNoRun;
  // The one thread-local of the engine: this thread's current run, never null
  // (kNoRun when there is none). Read inline, a few hundred thousand times a
  // race (every Ref's read, every Time and Input call), so it is a plain
  // pointer with a constant initialiser: no guard, no call.
  static constinit thread_local RunState* current_;

  // First, so that it goes last: the pieces' objects leave it as they go.
  detail::ObjectTable objects_;
  Engine* engine_ = nullptr;
  TimeState time_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> made_;  // slots in order of creation
};

}  // namespace cd
