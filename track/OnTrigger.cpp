#include "track/OnTrigger.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "runners/MoveHero.h"

using cd::Quaternion;
using cd::Vector3;

CD_REGISTER_COMPONENT(OnTrigger)

void OnTrigger::Describe(cd::TypeBuilder<OnTrigger>& t) {
  t.Enum("stateRotation", &OnTrigger::stateRotation, StateRotationNames());
}

namespace {

// What each face takes from the trigger: the coordinate its sideways limits
// are centred on (z on the side walls, x on the top and the underside), and
// the heading the runner is turned to.
struct Handover {
  bool acrossZ;
  float heading;
};

const Handover* HandoverFor(StateRotation s) {
  static const Handover kHandovers[] = {
      {false, 0.0f},    // Top
      {true, 90.0f},    // Right
      {true, -90.0f},   // Left
      {false, 180.0f},  // Bottom
  };
  int i = static_cast<int>(s);
  return i >= 0 && i < 4 ? &kHandovers[i] : nullptr;
}

constexpr float kTurnDuration = 0.3f;

}  // namespace

void OnTrigger::OnTriggerEnter(cd::Collider* other) {
  cd::GameObject& runnerObject = *other->gameObject();
  // Both runners carry the tag, so hero and opponent are handed over alike.
  if (!runnerObject.CompareTag("Player")) return;
  cd::Log::Debug(runnerObject.name());
  MoveHero* runner = runnerObject.GetComponent<MoveHero>();
  if (!runner) return;
  runner->stateRotation = stateRotation;
  // A face number outside the track's four is passed on and nothing more.
  const Handover* face = HandoverFor(stateRotation);
  if (!face) return;

  Vector3 p = gameObject()->localPosition();
  float centre = face->acrossZ ? p.z : p.x;
  runner->setXMax(centre + runner->offset);
  runner->setXMin(centre - runner->offset);
  StartRoutine(
      LerpFunction(Quaternion::Euler(0, face->heading, 0), cd::Ref<cd::GameObject>(&runnerObject), kTurnDuration));
  Vector3 r = runnerObject.localPosition();
  runner->setOffsetPlayer(face->acrossZ ? Vector3(r.x, r.y, p.z) : Vector3(p.x, r.y, r.z));
}

cd::Routine OnTrigger::LerpFunction(Quaternion endValue, cd::Ref<cd::GameObject> gameObject, float duration) {
  float elapsed = 0.0f;
  if (!gameObject) co_return;
  const Quaternion start = gameObject->rotation();
  while (elapsed < duration) {
    gameObject->setRotation(Quaternion::Lerp(start, endValue, elapsed / duration));
    // The frame's own time, also when the turn starts inside a physics step
    // (where Time::deltaTime() is the fixed step).
    elapsed += engine().time().deltaTime;
    co_await cd::WaitForNextFrame();
    // A runner destroyed mid-turn ends the turn quietly.
    if (!gameObject) co_return;
  }
  gameObject->setRotation(endValue);
}
