#pragma once
// A capsule character controller on convex sweeps: Move() slides along what it
// hits and steps up ledges no higher than stepOffset. Switched off (component disabled), moves do nothing. It is a
// collider itself: ray casts hit it, and it enters triggers and touches colliders like a kinematic body (trigger and
// collision callbacks on both sides).

#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

namespace cd {

class CharacterController : public Collider {
  CD_COMPONENT(CharacterController)
 public:
  ~CharacterController() override;

  /// Bits of the returned flags.
  static constexpr int kCollidedSides = 1;
  static constexpr int kCollidedAbove = 2;
  static constexpr int kCollidedBelow = 4;

  /// Moves by a world displacement with collision and sliding; returns the
  /// collision flags. Does nothing (returns 0) while switched off.
  int Move(Vector3 displacement);
  /// Touched ground on the last Move.
  bool isGrounded() const { return isGrounded_; }
  Vector3 velocity() const { return velocity_; }

  float radius = 0.5f;
  float height = 2.0f;
  Vector3 center;
  float slopeLimit = 45.0f;
  /// Ledges up to this height above the capsule's bottom are stepped up
  /// (and stood on when settling straight down onto their edge); 0: none.
  float stepOffset = 0.3f;
  float skinWidth = 0.02f;

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool isGrounded_ = false;
  Vector3 velocity_;
};

}  // namespace cd
