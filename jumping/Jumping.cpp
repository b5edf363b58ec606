/*
 * Turns the hero's contacts into jumps, ground reports and effects. A pad raises the path speed
 * and the jump count, ShapeJump picks the arc height and animation from that count, and the flight
 * then starts. The chain lives in jumpFactor and the path's Speed; lastContinueRefresh holds when
 * it was last kept alive, and OnCollisionStay resets the chain once that is too long ago.
 */
#include "jumping/Jumping.h"

#include "gamestate/GameAssets.h"
#include "jumping/ParabolaController.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "runners/MoveHero.h"
#include "track/Tramoline.h"

using cd::GameObject;
using cd::Vector3;

CD_REGISTER_COMPONENT(Jumping)

void Jumping::Describe(cd::TypeBuilder<Jumping>& t) {
  t.Field("parabola", &Jumping::parabola)
      .Field("middleParabola", &Jumping::middleParabola)
      .Field("cofJump", &Jumping::cofJump)
      .Field("firstJumpMiddleParabola", &Jumping::firstJumpMiddleParabola)
      .Field("secondJumpMiddleParabola", &Jumping::secondJumpMiddleParabola)
      .Field("thirdJumpMiddleParabola", &Jumping::thirdJumpMiddleParabola)
      .Field("jumpFactor", &Jumping::jumpFactor)
      .Field("maxParabolaSpeed", &Jumping::maxParabolaSpeed)
      .Field("_parabolaStartSpeed", &Jumping::_parabolaStartSpeed)
      .Field("lastContinueRefresh", &Jumping::lastContinueRefresh)
      .Field("anim", &Jumping::anim)
      .Field("PSWater", &Jumping::PSWater)
      .Field("_isWater", &Jumping::_isWater);
}

namespace {

constexpr float kSpeedStep = 2.0f;
constexpr float kRaisedView = 2.0f;
constexpr float kRaisedViewTime = 0.01f;

}  // namespace

// Keeps the authored speed for EndChain to restore, so it has to be read before the first pad
// raises it.
void Jumping::Start() { _parabolaStartSpeed = parabola->Speed; }

MoveHero& Jumping::OwnRunner() const { return cd::RequireComponent<MoveHero>(*gameObject()); }

void Jumping::OnCollisionEnter(const cd::Collision& collision) {
  if (!enabled()) return;
  GameObject& other = *collision.gameObject;
  if (other.CompareTag("Right")) cd::Log::Debug("Turn");
  if (other.CompareTag("Jump")) JumpOffPad(other);
  // Runs for each contact, not just the road: touching a pad or any other object without the
  // "Ground" tag reports the runner as off the ground.
  ReportGround(other.CompareTag("Ground"));
}

void Jumping::JumpOffPad(GameObject& pad) {
  if (Tramoline* trampoline = pad.GetComponent<Tramoline>()) trampoline->setIsActive(true);
  gameObject()->setPosition(pad.position());
  middleParabola->Translate(Vector3(0.0f, cofJump, 0.0f));
  // With a start speed of 10 and a limit of 15, three pads in a row give 12, 14 and 15.
  parabola->Speed += kSpeedStep;
  if (parabola->Speed > maxParabolaSpeed) parabola->Speed = maxParabolaSpeed;
  jumpFactor += 1.0f;
  lastContinueRefresh = cd::Time::time();
  // Needs the count already raised: the first pad of a chain arrives here with 1.
  ShapeJump();
  parabola->StartJump();
}

void Jumping::ShapeJump() {
  // Comparing floats for equality works because the count starts at 0 and moves in whole steps,
  // which a float holds exactly.
  if (jumpFactor == 1.0f) {
    SetMiddleHeight(firstJumpMiddleParabola);
    anim->SetTrigger("Jump");
  } else if (jumpFactor == 2.0f) {
    SetMiddleHeight(secondJumpMiddleParabola);
    anim->SetTrigger("Jump");
    cd::Log::Debug("360");
  } else if (jumpFactor >= 3.0f) {
    SetMiddleHeight(thirdJumpMiddleParabola);
    anim->SetTrigger("JumpRotate720");
    cd::Log::Debug("720");
    // Raises the view only briefly; CameraDownTime sets it back to 0 after its wait.
    OwnRunner().CameraUp = kRaisedView;
    StartRoutine(CameraDownTime());
  }
}

void Jumping::SetMiddleHeight(float y) {
  // Reads the whole position first so that x and z keep their values and only the height changes.
  Vector3 p = middleParabola->localPosition();
  p.y = y;
  middleParabola->setLocalPosition(p);
}

void Jumping::ReportGround(bool onRoad) {
  // The report goes to the registry's player, whereas CameraUp and isRun are used on the runner of
  // this same object.
  MoveHero& playerRunner = cd::RequireComponent<MoveHero>(*GameAssets::Instance->Player());
  // Wading: the water's floor is road, but the chain keeps counting and the
  // runner does not lean as it would on dry road.
  if (onRoad && !_isWater) {
    // Landing on dry road restarts the time, so the seconds spent in flight do not count as rest.
    lastContinueRefresh = cd::Time::time();
    playerRunner.isGround = true;
  } else {
    playerRunner.isGround = false;
  }
}

void Jumping::OnCollisionStay(const cd::Collision& collision) {
  if (!enabled()) return;
  if (!collision.gameObject->CompareTag("Ground")) return;
  // After a landing at 5.00 s, contact at 5.08 s changes nothing and contact at 5.11 s ends the
  // chain. A pad hit before that keeps the count growing.
  if (cd::Time::time() - lastContinueRefresh > REFRESHTIME) EndChain();
}

void Jumping::EndChain() {
  // The next pad counts as a first jump again. Continued rest on the road repeats this reset with
  // the same values.
  jumpFactor = 0.0f;
  SetMiddleHeight(firstJumpMiddleParabola);
  parabola->Speed = _parabolaStartSpeed;
}

cd::Routine Jumping::CameraDownTime() {
  co_await cd::WaitForSeconds(kRaisedViewTime);
  OwnRunner().CameraUp = 0.0f;
}

cd::ParticleSystem* Jumping::TurboEffect() const { return gameObject()->GetComponentInChildren<cd::ParticleSystem>(); }

void Jumping::OnTriggerEnter(cd::Collider* other) {
  if (!enabled()) return;
  GameObject& zone = *other->gameObject();
  if (zone.CompareTag("Water")) {
    PSWater->Play();
    anim->SetTrigger("RunWater");
    cd::Log::Debug("WAter");
  } else if (zone.CompareTag("Accelerate")) {
    // The turbo effect is optional and looked up at each contact; a hero without a particle system
    // just skips it.
    if (cd::ParticleSystem* fx = TurboEffect()) fx->Play();
    cd::Log::Debug("Accel");
  }
}

void Jumping::OnTriggerExit(cd::Collider* other) {
  if (!enabled()) return;
  GameObject& zone = *other->gameObject();
  if (zone.CompareTag("Water")) {
    // The water effect stops only while the runner is running, but the animation trigger fires
    // either way.
    if (OwnRunner().isRun) PSWater->Stop();
    anim->SetTrigger("Run");
  } else if (zone.CompareTag("Accelerate")) {
    if (cd::ParticleSystem* fx = TurboEffect()) fx->Stop();
    cd::Log::Debug("Accel");
  }
}
