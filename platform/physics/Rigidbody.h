#pragma once
// Rigid bodies. A script that moves the transform of a body places the body
// there before the next physics step (a dynamic body is teleported, velocity
// kept); kinematic bodies follow their transforms and push dynamic ones.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace cd {

enum class ForceMode {
  Force,           // continuous, mass-dependent: applied over the step
  Impulse,         // instant, mass-dependent
  Acceleration,    // continuous, ignores mass
  VelocityChange,  // instant, ignores mass
};

class Rigidbody : public Component {
  CD_COMPONENT(Rigidbody)
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float mass);
  bool isKinematic() const { return isKinematic_; }
  void setKinematic(bool kinematic);
  /// The world's built-in gravity on this body.
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  /// Rotation frozen on all three axes (runners must not tip over).
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool freeze);
  /// Linear drag: the velocity loses about drag x 100 % per second.
  float drag() const { return drag_; }
  void setDrag(float drag);

  Vector3 velocity() const;
  void setVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

  /// Moves a kinematic body to a world position over the next step.
  void MovePosition(Vector3 position);
  /// Wakes a sleeping body (forces and scripted moves do so by themselves).
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  struct Internal;
  Internal* internal() const { return internal_; }

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool freezeRotation_ = false;
  float drag_ = 0.0f;
  Internal* internal_ = nullptr;
};

}  // namespace cd
