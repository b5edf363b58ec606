#pragma once
// The runtime: owns time, scenes, routines and the engine services
// (physics, rendering, input, timers, animation) and runs the frame loop.
// An engine owns every piece of state of its run (see EngineLocal.h): two
// engines on two threads run two independent races. At most one engine
// exists per thread. A component reaches its own through Component::engine();
// Engine::Get() reaches the calling thread's (RunState.h).
//
// Frame order:
//   poll input; Start of components not yet started; fixed steps (each:
//   FixedUpdate, physics step, trigger and collision callbacks); Update;
//   routines waiting for the next frame or for seconds; timers and updaters;
//   animators; LateUpdate; render; routines waiting for the end of the frame;
//   deferred destroys; a requested scene load.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/TimeState.h"

namespace cd {

class Component;
class GameObject;
class Scene;
class SceneManager;

/// An engine service with hooks into the frame. Services are created on first
/// use through Engine::System<T>() and live as long as the engine.
///
/// The frame's hooks (PollInput to EndFrame) have empty defaults. Once a
/// default has run the engine calls that hook of the service no more: which
/// body runs is fixed by the service's class, and most services need one or
/// two hooks of the six. So an override never calls the default it replaces.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void PollInput() { Idle(kPollInputHook); }
  /// After the components' FixedUpdate, once per fixed step.
  virtual void FixedStep(float /*dt*/) { Idle(kFixedStepHook); }
  /// After Update and the routines: timers and updaters.
  virtual void AfterUpdate() { Idle(kAfterUpdateHook); }
  virtual void Animate(float /*dt*/) { Idle(kAnimateHook); }
  virtual void Render() { Idle(kRenderHook); }
  virtual void EndFrame() { Idle(kEndFrameHook); }
  /// Before the scene's objects are destroyed.
  virtual void SceneUnloading(Scene& /*scene*/) {}
  /// After a new scene was activated.
  virtual void SceneLoaded(Scene& /*scene*/) {}
  /// The application lost (true) or regained (false) the foreground.
  virtual void ApplicationPause(bool /*paused*/) {}
  /// Order of the hooks among services; lower runs first.
  virtual int order() const { return 0; }

 private:
  friend class Engine;
  // One bit a frame hook, in the order Frame calls them.
  enum FrameHook : std::uint8_t {
    kPollInputHook = 1,
    kFixedStepHook = 2,
    kAfterUpdateHook = 4,
    kAnimateHook = 8,
    kRenderHook = 16,
    kEndFrameHook = 32,
  };
  static constexpr std::size_t kFrameHooks = 6;
  void Idle(FrameHook hook) { idleHooks_ |= hook; }
  std::uint8_t idleHooks_ = 0;  // the hooks whose empty default ran
};

class Engine {
 public:
  /// assetsDir holds build.yaml and the scenes/, prefabs/, ... folders.
  explicit Engine(std::string assetsDir);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// This thread's engine; asserts that one exists.
  static Engine& Get() {
    Engine* e = RunState::CurrentEngine();
    CD_ASSERT(e, "no engine exists");
    return *e;
  }
  /// This thread's engine, or nullptr.
  static Engine* Current() { return RunState::CurrentEngine(); }

  const std::string& assetsDir() const { return assetsDir_; }
  TimeState& time() { return state_.time(); }
  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return routines_; }

  /// The service of type T, created on first use.
  template <class T>
  T& System();
  /// The service of type T if it has been created.
  template <class T>
  T* FindSystem() const;

  /// Runs one frame of the given unscaled length in seconds. Not from inside
  /// a frame (a callback or a service hook).
  void Frame(float unscaledDeltaTime);

  /// The phases of a frame, in the order Frame enters them (docs/engine.md).
  enum class Phase : std::uint8_t {
    kBetweenFrames,
    kPollInput,
    kStarts,
    kFixedSteps,  // each: FixedUpdate, the services' fixed step (physics, contacts)
    kUpdate,
    kRoutines,  // waiting for the next frame or for seconds
    kTimers,    // the services' AfterUpdate
    kAnimators,
    kLateUpdate,
    kRender,
    kEndOfFrameRoutines,
    kDestroys,
    kSceneLoad,
    kEndFrame,  // the services' EndFrame, the trace of watched objects
  };
  /// The phase running now; tracked only in builds with asserts (release
  /// builds always answer kBetweenFrames).
  Phase phase() const {
#if CITYDASH_ASSERTS
    return phase_;
#else
    return Phase::kBetweenFrames;
#endif
  }

  /// Raises OnApplicationPause(paused) on every live component.
  void ApplicationPause(bool paused);

  /// Asks the application to stop after this frame with the exit status and,
  /// for a failure, its one-line reason (the first request's status and
  /// reason stand).
  void Quit(int status, std::string reason = {});
  bool quitRequested() const { return quitRequested_; }
  int exitStatus() const { return exitStatus_; }
  const std::string& exitReason() const { return exitReason_; }

  /// Scene changes, for the services (called by the scene manager).
  void NotifySceneUnloading(Scene& scene);
  void NotifySceneLoaded(Scene& scene);

  /// A Destroy was asked for: the end of this frame sweeps the scenes. Without
  /// one the sweep is skipped, as most frames destroy nothing.
  void NoteDestroyRequest() { ++destroyRequests_; }

  /// Objects whose world positions go to the trace every frame.
  void SetWatched(std::vector<std::string> names);

 private:
  void AddSystem(std::size_t slot, std::unique_ptr<EngineSystem> system);
  /// Each service class's place in bySlot_, the same in every engine.
  template <class T>
  static std::size_t SystemSlot();
  static std::size_t NewSystemSlot();
  void RunStarts();
  void TraceWatched();
  /// Invariant (checked with asserts): a frame enters each phase once, in
  /// the order of Phase, and none while another frame runs. Costs nothing in
  /// release builds.
  void Enter(Phase next) {
#if CITYDASH_ASSERTS
    CD_ASSERT(static_cast<int>(next) == static_cast<int>(phase_) + 1, "a frame enters each phase once, in order");
    phase_ = next;
#else
    static_cast<void>(next);
#endif
  }

  // First, so that it is the last to go: every other member may use it.
  RunState state_;
  RunState* outerState_ = nullptr;
  std::string assetsDir_;
  RoutineScheduler routines_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::pair<std::size_t, std::unique_ptr<EngineSystem>>> systems_;  // in order of creation, by slot
  // By slot: a service is looked up a few dozen times a frame (the input
  // service alone ten times), a search by type cost about 90 instructions.
  std::vector<EngineSystem*> bySlot_;
  std::vector<EngineSystem*> ordered_;
  // Per frame hook, ordered_ less the services whose default of it ran; a
  // hook's list is made again before its next walk once one more went idle.
  std::array<std::vector<EngineSystem*>, EngineSystem::kFrameHooks> hooked_;
  std::uint8_t staleHooks_ = 0;
  template <class F>
  void ForEachHooked(EngineSystem::FrameHook hook, F&& call);
  struct Watch;
  std::vector<std::unique_ptr<Watch>> watched_;
  std::size_t destroyRequests_ = 0;
#if CITYDASH_ASSERTS
  Phase phase_ = Phase::kBetweenFrames;
#endif
  bool quitRequested_ = false;
  int exitStatus_ = 0;
  std::string exitReason_;
};

template <class T>
std::size_t Engine::SystemSlot() {
  static const std::size_t slot = NewSystemSlot();
  return slot;
}

template <class T>
T& Engine::System() {
  if (T* s = FindSystem<T>()) return *s;
  auto created = std::make_unique<T>();
  T& ref = *created;
  AddSystem(SystemSlot<T>(), std::move(created));
  return ref;
}

template <class T>
T* Engine::FindSystem() const {
  const std::size_t slot = SystemSlot<T>();
  return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
}

}  // namespace cd
