#pragma once
// The early wall-jump controller of the prototype scene, on a capsule
// character controller: runs along the main camera's view, shifts `hero`
// sideways with the drag, keeps facing `target`, climbs "Vertical" walls
// straight up with the controller switched off, jumps while "Jump" is held,
// and starts a parabola flight on every collision. R, Q and a "piece" trigger
// blend it towards preset side rotations.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace cd {
class CharacterController;
}

class ParabolaController;

class PlayerMove : public cd::Component {
  CD_COMPONENT(PlayerMove)
 public:
  cd::Ref<ParabolaController> parabola;
  /// Shifted sideways (its local x) by the drag, within -1.5..1.5.
  cd::Ref<cd::GameObject> hero;
  cd::Ref<cd::GameObject> target;
  /// Turning factor per second towards `target`.
  float speed = 100.0f;
  cd::Quaternion from;
  cd::Quaternion right;
  cd::Quaternion left;
  /// Forward speed along the main camera's view, units per second.
  float movementSpeed = 10.0f;
  /// Origin of the wall ray.
  cd::Ref<cd::GameObject> rayPoint;
  /// Upward speed while "Jump" is held.
  float jumpSpeed = 8.0f;
  float gravity = 20.0f;
  /// Vertical velocity: only y changes, and nothing resets it on landing.
  cd::Vector3 moveDirection;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const cd::Collision& collision) override;
  void OnTriggerEnter(cd::Collider* other) override;

  /// Reloads the prototype scene (bound to its HUD button).
  void Restart();
  /// Switches the controller back on 0.01 s after a frame without a wall ahead.
  cd::Routine JumpOnTheWallTimer();

  cd::CharacterController* controller() const { return playerController.get(); }
  float TimeCount() const { return timeCount; }

 private:
  void DragHero();
  void FaceTarget();
  void SideTurns();
  void RunForward();
  void ClimbOrResume();
  void FallOrJump();
  /// Blends the character from `from` towards `side` by timeCount, which
  /// then grows by the step time.
  void TurnTowards(cd::Quaternion side);

  cd::Ref<cd::CharacterController> playerController;
  cd::Vector2 startMousePos;
  cd::Vector2 currentMousePos;
  cd::Vector2 delta;
  float timeCount = 0.1f;
  cd::Vector3 _movingVector;
};
