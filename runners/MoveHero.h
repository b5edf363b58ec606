#pragma once
// The runner controller shared by the hero (steered by the player's drag) and
// the opponent (isEnemy, no input): forward run, sideways steering within the
// face's limits, lean, look target, wall climbing and hop, surface yaw,
// contacts with ropes and turbo pads, landing check and the leader's crown.
//
// The runner object is expected to be a top-level object that is also `hero`:
// its local position is used as a world point by the rays.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/ui/ShownNumber.h"
#include "runners/StateRotation.h"

namespace cd {
class Animator;
class Rigidbody;
class Text;
}  // namespace cd

class GravityCastom;
class JumpChain;

class MoveHero : public cd::Component {
  CD_COMPONENT(MoveHero)
 public:
  // Fields in declaration order, by the names the scene data uses.
  bool isGround = false;

 private:
  bool _isFall = false;
  bool _isClimbing = false;
  bool _mouseWall = false;

 public:
  float offset = 1.5f;
  cd::Ref<cd::Animator> animator;

 private:
  float moveWallSpeed = 1.0f;

 public:
  float forvardSpeed = 0.0f;

 private:
  float _currentSpeed = 0.0f;
  float moveSpeed = 0.0f;

 public:
  cd::Ref<cd::Rigidbody> _rb;
  bool isRun = false;
  bool isRotate = false;
  StateRotation stateRotation = StateRotation::Top;

 private:
  float _gravity = 5.0f;

 public:
  bool isEnemy = false;
  cd::Ref<cd::GameObject> hero;
  cd::Ref<cd::GameObject> enemy;
  cd::Ref<cd::GameObject> crown;
  cd::Ref<cd::GameObject> objectLook;
  cd::Ref<cd::GameObject> JumpX;
  cd::Ref<cd::GameObject> rayPoint;
  cd::Ref<cd::GameObject> rotateHero;
  float CameraUp = 0.0f;

 private:
  cd::Vector2 startMousePos;
  cd::Vector2 currentMousePos;
  cd::Vector2 delta;
  cd::Vector3 _offsetPlayer;
  float _mouse = 0.0f;
  float xMin = -1.5f;
  float xMax = 1.5f;
  float upSpeed = 0.0f;
  float _mouseSensivity = 0.0f;
  bool isExitRope = false;

 public:
  // The six properties: plain access to their fields.
  float XMin() const { return xMin; }
  void setXMin(float v) { xMin = v; }
  float XMax() const { return xMax; }
  void setXMax(float v) { xMax = v; }
  float MoveSpeed() const { return moveSpeed; }
  void setMoveSpeed(float v) { moveSpeed = v; }
  cd::Vector3 OffsetPlayer() const { return _offsetPlayer; }
  void setOffsetPlayer(cd::Vector3 v) { _offsetPlayer = v; }
  float MouseSensivity() const { return _mouseSensivity; }
  void setMouseSensivity(float v) { _mouseSensivity = v; }
  cd::Animator* Animator() const;
  void setAnimator(cd::Animator* a);

  void Start() override;
  void Update() override;
  void OnTriggerEnter(cd::Collider* other) override;
  void OnTriggerExit(cd::Collider* other) override;

  /// Shows the crown while this runner leads its `enemy` (first step of every frame).
  void CheckedCrown();
  /// Starts one more landing check (bound to animation events through CheckGround).
  void OnCheckGround();
  /// Waits 0.1 s, then clears the animator bool "Climbing".
  cd::Routine Climbing();

 private:
  // Steps of the frame routine, in the order Update runs them.
  void ReadPointer();
  void DragStep();
  void IdleStep();
  void ClampAcross();
  void Lean();
  void EaseLookTarget();
  void WallContactAndRun();
  void ClimbStep();
  void RunStep();
  void WallAheadCheck();
  void EaseSurfaceYaw();
  void EaseFixedRotation();
  void UpdateJumpLabel();
  /// Notes where the runner last stood on the track, and puts it back there
  /// once it has fallen far below it.
  void KeepOnTrack();

  // The wall-top hop: a one-shot start, an "upWall" updater, a one-shot end.
  void ScheduleHop();
  void StartHop();
  cd::Vector3 CameraForward();
  // Each live hop's start point. An updater holding a point of its own would
  // not fit in the function's inline room and would allocate mid-race; it
  // holds its slot instead. Hops end oldest first after kHopDuration, so only
  // the last few are ever live.
  std::array<cd::Vector3, 4> hopStarts_{};
  unsigned hopCount_ = 0;

  /// The runner's world forward (its facing), for both wall rays.
  cd::Vector3 Facing() const;
  static float BaseSensitivity();
  /// The custom gravity on `hero`, which the runner switches on and off.
  GravityCastom& Gravity() const;
  /// The component of `hero` that chains pad jumps, if any.
  const JumpChain* HeroJumpChain();
  // What those two found on which hero: a look-up casts through each of the
  // hero's components, every frame, and they stay put.
  mutable cd::Ref<GravityCastom> gravity_;
  mutable cd::Ref<cd::GameObject> gravityOf_;
  cd::Ref<const cd::Component> jumpChainComponent_;
  const JumpChain* jumpChain_ = nullptr;
  cd::Ref<cd::GameObject> jumpChainOf_;

  // Cached at start so that the frame never searches the scene.
  cd::Ref<cd::GameObject> mainCamera_;
  cd::Ref<cd::Text> jumpLabel_;
  cd::Ref<cd::GameObject> jumpLabelHolder_;
  cd::ShownNumber shownJumpFactor_;
  cd::Vector3 lastGrounded_;
  cd::Quaternion lastGroundedRotation_;
  bool hasGrounded_ = false;
};
