/*
 * Moves the opponent by its transform each frame: Update first eases it towards a flagged lane,
 * then casts a ray ahead and either climbs or runs. Both outcomes write enemySpeed, which the next
 * frame's easing reads, so lane changes stop on a wall once climbing has begun.
 */
#include "runners/Enemy.h"

#include "platform/anim/Animator.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "runners/RunnerScene.h"

using cd::Vector3;

CD_REGISTER_COMPONENT(Enemy)

void Enemy::Describe(cd::TypeBuilder<Enemy>& t) {
  t.Field("upSpeed", &Enemy::upSpeed)
      .Field("anima", &Enemy::anima)
      .Field("turnLeftEnemy", &Enemy::turnLeftEnemy)
      .Field("turnRightEnemy", &Enemy::turnRightEnemy)
      .Field("enemySpeed", &Enemy::enemySpeed)
      .Field("ray", &Enemy::ray)
      .Field("_rb", &Enemy::_rb)
      .Field("_isWall", &Enemy::_isWall)
      .Field("_isRun", &Enemy::_isRun);
}

namespace {

constexpr float kLeftLaneX = 1.25f;
constexpr float kRightLaneX = 0.0f;
constexpr float kWallRayLength = 0.4f;
// Off a wall the opponent always runs at this speed, whatever the scene set.
constexpr float kRunSpeed = 10.0f;

cd::Collider& ColliderOn(const cd::GameObject& go, const char* what) {
  cd::Collider* c = go.GetComponent<cd::Collider>();
  if (!c) cd::ThrowMissingReference(std::string(what) + " '" + go.name() + "' has no collider");
  return *c;
}

}  // namespace

void Enemy::Start() {
  _rb = cd::Ref<cd::Rigidbody>(GetComponent<cd::Rigidbody>());
  cd::GameObject& hero = RunnerScene::Instance->HeroRunner();
  cd::Physics::IgnoreCollision(&ColliderOn(hero, "the registry's Player"), &ColliderOn(*gameObject(), "the opponent"));
}

void Enemy::Update() {
  // Left first: with both flags set both easings run in that order.
  if (turnLeftEnemy) EaseIntoLane(kLeftLaneX);
  if (turnRightEnemy) EaseIntoLane(kRightLaneX);
  if (WallAhead()) {
    Climb();
  } else {
    Run();
  }
}

void Enemy::EaseIntoLane(float laneX) {
  Vector3 p = gameObject()->localPosition();
  // enemySpeed times the frame time is the share of the remaining distance covered: at 10 and 1/60
  // s about 0.17, so from x 0 towards 1.25 the first step is about 0.21 and later ones shrink.
  gameObject()->setLocalPosition(Vector3::Lerp(p, Vector3(laneX, p.y, p.z), enemySpeed * cd::Time::deltaTime()));
}

bool Enemy::WallAhead() const {
  cd::RaycastHit hit;
  if (!cd::Physics::Raycast(ray->position(), gameObject()->forward(), hit, kWallRayLength)) return false;
  cd::GameObject* go = hit.gameObject();
  // A hit on anything not tagged "Vertical" counts as no wall, so the opponent keeps running.
  return go && go->CompareTag("Vertical");
}

void Enemy::Climb() {
  // Twice, as the opponent always has; setting a pending trigger again
  // changes nothing but the trace.
  anima->SetTrigger("Climbing");
  anima->SetTrigger("Climbing");
  _isWall = true;
  _isRun = false;
  // Kinematic, so that gravity does not pull against the translation below; Run switches it back.
  _rb->setKinematic(true);
  enemySpeed = 0.0f;
  gameObject()->Translate(Vector3(0, 1, 0) * cd::Time::deltaTime() * upSpeed, cd::Space::Self);
}

void Enemy::Run() {
  anima->SetTrigger("ClimpingDown");
  // Tested before _isRun is set below, so this trigger goes out only on the first running frame
  // after a climb, or after the start if the flag began false.
  if (!_isRun) anima->SetTrigger("ClimbingDown");
  _isWall = false;
  _isRun = true;
  _rb->setKinematic(false);
  enemySpeed = kRunSpeed;
  gameObject()->Translate(Vector3(0, 0, 1) * cd::Time::deltaTime() * enemySpeed, cd::Space::Self);
}
