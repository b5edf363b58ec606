/*
 * Runs a camera move as one coroutine with two phases, a turn and then a journey. Space or a
 * direct call makes a request, which finds the end object and its look-at partner, stores both and
 * then replaces any routine under way. The journey reads the stored references again each frame,
 * so it follows an end point that moves.
 */
#include "cameras/Cam.h"

#include "platform/anim/AnimationCurve.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"

CD_REGISTER_COMPONENT(Cam)

void Cam::Describe(cd::TypeBuilder<Cam>& t) {
  t.Field("startObj", &Cam::startObj)
      .Field("endObj", &Cam::endObj)
      .Field("endObjLookAt", &Cam::endObjLookAt)
      .Field("rotationDuration", &Cam::rotationDuration)
      .Field("rotationCurve", &Cam::rotationCurve)
      .Field("movementDuration", &Cam::movementDuration)
      .Field("movementCurve", &Cam::movementCurve);
}

namespace {

// Shortest signed turn from one angle to another, in (-180, 180].
float ShortTurn(float from, float to) {
  float d = cd::Mathf::DeltaAngle(from, to);
  // An exact half turn goes the positive way: -180 becomes 180.
  return d <= -180.0f ? d + 360.0f : d;
}

}  // namespace

void Cam::Update() {
  if (cd::Input::GetKeyDown(cd::Key::Space)) MoveAndRotateCamera(nullptr, nullptr);
}

void Cam::MoveAndRotateCamera(cd::GameObject* startTransform, cd::GameObject* endTransform) {
  startObj = cd::Ref<cd::GameObject>(startTransform ? startTransform : gameObject());
  cd::GameObject* end = endTransform ? endTransform : endObj.get();
  if (!end) cd::ThrowMissingReference(describe() + ": no end object to move to");
  // An end object named "Gate" needs an active object named "GateLookAt".
  const std::string lookAtName = end->name() + "LookAt";
  cd::GameObject* look = gameObject()->scene()->FindActiveByName(lookAtName);
  if (!look) cd::ThrowMissingReference(describe() + ": no active object named '" + lookAtName + "' to face");

  // Only now that the request is sound: a move under way keeps its end point
  // when a request fails.
  endObj = cd::Ref<cd::GameObject>(end);
  endObjLookAt = cd::Ref<cd::GameObject>(look);
  // Two routines left running would both write the camera's pose each frame.
  if (moveAndRotateCameraIEnumerator) StopRoutine(moveAndRotateCameraIEnumerator);
  moveAndRotateCameraIEnumerator = StartRoutine(MoveAndRotateCameraCoroutine());
}

float Cam::Ease(const cd::AnimationCurve* curve, float t) { return curve ? curve->Evaluate(t) : cd::Mathf::Clamp01(t); }

cd::Routine Cam::MoveAndRotateCameraCoroutine() {
  cd::GameObject* self = gameObject();

  // The look-at turn below only measures the angles: the first turning step
  // overwrites it before the frame is drawn.
  const cd::Vector3 startEuler = self->eulerAngles();
  self->LookAt(endObjLookAt->position());
  const cd::Vector3 facing = self->eulerAngles();
  const cd::Vector3 delta(ShortTurn(startEuler.x, facing.x), ShortTurn(startEuler.y, facing.y),
                          ShortTurn(startEuler.z, facing.z));

  cd::Log::Debug("Starting rotation...");
  float timer = 0.0f;
  // A duration of zero skips the loop, and with it the division; the camera then faces the target
  // at once.
  while (timer < rotationDuration) {
    timer += cd::Time::deltaTime();
    self->setEulerAngles(startEuler + delta * Ease(rotationCurve.get(), timer / rotationDuration));
    co_await cd::WaitForEndOfFrame();
  }
  // The last step may pass the duration and a curve may not end at 1, so the exact final angles
  // are set here.
  self->setEulerAngles(startEuler + delta);
  cd::Log::Debug("Rotation done!");

  const cd::Vector3 startPos = self->position();
  cd::Log::Debug("Starting movement...");
  timer = 0.0f;
  while (timer < movementDuration) {
    timer += cd::Time::deltaTime();
    const float f = cd::Mathf::Clamp01(Ease(movementCurve.get(), timer / movementDuration));
    // With f at 0.25, a journey from x 0 to x 8 stands at 2.
    self->setPosition(startPos + (endObj->position() - startPos) * f);
    // Turned after the position is set, because the facing depends on where the camera now stands.
    self->LookAt(endObjLookAt->position());
    co_await cd::WaitForEndOfFrame();
  }
  self->setPosition(endObj->position());
  self->LookAt(endObjLookAt->position());
  cd::Log::Debug("Movement done!");
}
