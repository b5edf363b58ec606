#pragma once
// The animator of an object: trigger and bool parameters driving the states of
// an animator controller asset. Set triggers and bools go to the trace.
//
// Once per frame, in the engine's animation phase (after the timers, before
// LateUpdate), every enabled animator on an active object:
//   1. tells the behaviours of a freshly entered default state,
//   2. advances its state's clip by frame time x speed x the state's speed and
//      fires the clip's events that the playhead passed (each exactly once
//      per pass, also when one long frame jumps over several passes),
//   3. takes at most one transition (any-state transitions first, then the
//      state's own, in file order), consuming the triggers it used,
//   4. poses the bones: the child objects, found by name, that the
//      controller's clips animate.
// Triggers stay set until a transition uses them or ResetTrigger clears them.
// The state changes as soon as a transition starts; a cross-fade only blends
// the pose, and only the current state's clip fires events.

#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"

namespace cd {

class AnimatorController;

class Animator : public Component {
  CD_COMPONENT(Animator)
 public:
  Animator();
  ~Animator() override;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  /// A trigger that is set and not yet used by a transition.
  bool IsTriggerSet(const std::string& name) const;
  /// The state the animator is in ("" without a controller).
  const std::string& currentState() const;
  /// Seconds since the current state was entered, scaled by the speeds.
  float stateTime() const;
  /// stateTime over the clip's length: 1 is one pass of the clip.
  float normalizedTime() const;
  /// A cross-fade from the previous state is still blending.
  bool IsInTransition() const;
  /// Enters a state at once (no fade), as a transition would. Unknown names
  /// are reported in the log.
  void Play(const std::string& state);

  AssetRef<AnimatorController> controller;
  float speed = 1.0f;
  /// The state this animator starts in instead of the controller's default
  /// ("" keeps the default; an unknown name is reported and keeps it too).
  std::string startState;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  /// Binds the controller now: finds the bones and takes their bind pose,
  /// builds the parameter list (keeping values set so far) and copies the
  /// state behaviours. The engine binds every enabled animator at the end of
  /// a scene load and at Start, so that no race frame binds; a controller
  /// assigned or swapped later binds on its next use.
  void Bind();

  /// One animation step of dt seconds of game time; the engine's animator
  /// service calls it once per frame.
  void Advance(float dt);

  /// Nothing can change until something is asked of it: a state without a
  /// clip, behaviours or timed transitions, no cross-fade, and no transition
  /// its parameters allow. The service passes a sleeping animator by; any
  /// call on it wakes it, its state time brought up to date, and so does a
  /// script moving one of its bones (the held pose is put back). A sleeping
  /// animator is off the service's list: the frame costs nothing for it.
  bool asleep() const;

  struct Internal;

 private:
  friend class AnimatorSystem;
  Internal& EnsureBound() const;
  /// A sleeping animator takes the time it slept through and goes back on
  /// the service's list.
  void WakeUp() const;

  std::unique_ptr<Internal> internal_;
};

}  // namespace cd
