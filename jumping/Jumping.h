#pragma once
// The hero's jump logic. A jump pad ("Jump") snaps the hero onto it, raises
// the middle point of the jump path and speeds the flight up for every pad
// in a row, plays the jump and starts the flight. Resting on the road
// ("Ground") for a moment ends the chain. It also tells the hero's runner
// controller whether it stands on the road, and plays the hero's water and
// turbo effects in those zones.
//
// The runner prefab carries one on both runners; the opponent's is switched
// off, and a switched-off jump logic ignores every contact (physics still
// reports contacts to disabled components).

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "runners/JumpChain.h"

namespace cd {
class Animator;
class ParticleSystem;
}  // namespace cd

class MoveHero;
class ParabolaController;

class Jumping : public cd::Component, public JumpChain {
  CD_COMPONENT(Jumping)
 public:
  /// How long a chain must rest on the road before it ends.
  static constexpr float REFRESHTIME = 0.1f;

  cd::Ref<ParabolaController> parabola;
  /// The path's middle point: its height sets the arc's.
  cd::Ref<cd::GameObject> middleParabola;
  float cofJump = 0.5f;
  /// Local heights of the middle point for the first, second and third-or-
  /// later jump of a chain; the first is also restored when a chain ends.
  float firstJumpMiddleParabola = 0.0f;
  float secondJumpMiddleParabola = 0.0f;
  float thirdJumpMiddleParabola = 0.0f;
  float jumpFactor = 0.0f;
  float maxParabolaSpeed = 0.0f;
  float lastContinueRefresh = 0.0f;
  cd::Ref<cd::Animator> anim;
  cd::Ref<cd::ParticleSystem> PSWater;

 private:
  float _parabolaStartSpeed = 0.0f;
  bool _isWater = false;

 public:
  bool isWater() const { return _isWater; }
  void setIsWater(bool water) { _isWater = water; }
  float parabolaStartSpeed() const { return _parabolaStartSpeed; }
  float JumpFactor() const override { return jumpFactor; }

  void Start() override;
  void OnCollisionEnter(const cd::Collision& collision) override;
  void OnCollisionStay(const cd::Collision& collision) override;
  void OnTriggerEnter(cd::Collider* other) override;
  void OnTriggerExit(cd::Collider* other) override;

  /// Lowers the raised view of a third-or-later jump again after 0.01 s.
  cd::Routine CameraDownTime();

 private:
  void JumpOffPad(cd::GameObject& pad);
  void ShapeJump();
  void ReportGround(bool onRoad);
  void EndChain();
  MoveHero& OwnRunner() const;
  /// The turbo effect: the first particle system on the hero or below it.
  cd::ParticleSystem* TurboEffect() const;
  void SetMiddleHeight(float y);
};
