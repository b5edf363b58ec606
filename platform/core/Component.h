#pragma once
// Components: the units of behaviour on a game object. The engine calls the
// virtual callbacks below at the points of the frame order (docs/engine.md).

#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace cd {

class Engine;
class GameObject;
class ComponentType;
template <class T>
class TypeBuilder;
class Collider;
struct Collision;

class Component : public Object {
 public:
  ~Component() override;

  /// The object this component is on; valid for the component's whole life.
  GameObject* gameObject() const { return gameObject_; }
  /// The engine this component runs in (the one current on its thread when it
  /// was made); valid for the component's whole life.
  Engine& engine() const {
    CD_ASSERT(engine_, "a component made with no engine has none");
    return *engine_;
  }
  /// Registered type (name, fields, operations).
  virtual const ComponentType& type() const = 0;
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  /// Calls OnEnable/OnDisable as needed when the object is active.
  void setEnabled(bool enabled);
  /// Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;
  /// Destroy has been requested; the component goes at the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }
  /// Start has run.
  bool started() const { return started_; }

  // Engine callbacks. All default to doing nothing.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Contact callbacks run after a physics step, on every component of both
  // objects of a pair (see platform/physics/Physics.h). A callback may move,
  // enable, disable or destroy anything, add components and cast rays; a
  // collider switched off in a callback hears its exits at once and hears
  // nothing more this step. `other` and the Collision are valid only until the
  // callback returns: keep a Ref, or copy the values, to use them later.
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

  /// Runs the routine at once up to its first wait, then resumes it from the
  /// frame loop. It ends with this component (or when its object is
  /// deactivated), or when stopped.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

  /// "Object/Component", for log lines.
  std::string describe() const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Scene;
  friend class Lifecycle;
  friend class Instantiator;

  GameObject* gameObject_ = nullptr;
  Engine* engine_ = RunState::CurrentEngine();
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool running_ = false;  // OnEnable has been called and OnDisable not since
  bool queuedForStart_ = false;
  bool destroyRequested_ = false;
};

/// Declares a component's registration hooks. Put it first in the class body;
/// define `static void Describe(cd::TypeBuilder<T>&)` in the .cpp and place
/// CD_REGISTER_COMPONENT(T) beside it.
#define CD_COMPONENT(T)                                                     \
 public:                                                                    \
  static const ::cd::ComponentType& StaticType();                           \
  const ::cd::ComponentType& type() const override { return StaticType(); } \
  static void Describe(::cd::TypeBuilder<T>& t);                            \
                                                                            \
 private:

}  // namespace cd

#include "platform/core/GameObject.h"

namespace cd {
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

/// The component T on the object. Scene data that lacks it fails the asking
/// callback with the engine's missing-reference error "'OBJECT' has no TYPE",
/// and the frame goes on with the next callback.
template <class T>
T& RequireComponent(const GameObject& object) {
  if (T* found = object.GetComponent<T>()) return *found;
  ThrowMissingReference("'" + object.name() + "' has no " + T::StaticType().name());
}
}  // namespace cd
