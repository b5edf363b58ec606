/*
 * Keeps a camera trailing a runner at the offset it has when Start runs, remapped for the face the
 * runner is on. Each fixed step picks an offset and a yaw from the runner's state, then eases the
 * camera's local pose toward them.
 */
#include "cameras/CameraController.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(CameraController)

void CameraController::Describe(cd::TypeBuilder<CameraController>& t) {
  t.Field("target", &CameraController::target).Field("target_Offset", &CameraController::target_Offset);
}

void CameraController::Start() {
  // Without a target the scene's offset stays; the steps do nothing anyway.
  if (cd::GameObject* followed = target.get()) {
    target_Offset = gameObject()->localPosition() - followed->localPosition();
  }
}

void CameraController::FixedUpdate() {
  cd::GameObject* followed = target.get();
  if (!followed) return;
  MoveHero& runner = cd::RequireComponent<MoveHero>(*followed);

  const cd::Vector3 o = target_Offset;
  cd::Vector3 offset;
  float yaw = 0.0f;
  // An offset of (0, 3, -6) becomes (-6, 3, 0) for Right, (6, 3, 0) for Left and (0, 3, 6) for
  // Bottom.
  switch (runner.stateRotation) {
    case StateRotation::Right:
      offset = {o.z, o.y, o.x};
      yaw = 90.0f;
      break;
    case StateRotation::Left:
      offset = {-o.z, o.y, -o.x};
      yaw = -90.0f;
      break;
    case StateRotation::Bottom:
      offset = {-o.x, o.y, -o.z};
      yaw = -180.0f;
      break;
    default: return;  // the top face: the camera is not touched
  }

  const float h = cd::Time::fixedDeltaTime();
  cd::GameObject* self = gameObject();
  // Each step covers the fraction h * rate of what remains, so the camera slows as it closes in.
  // The clamp keeps a large step from overshooting.
  self->setLocalPosition(cd::Vector3::Lerp(self->localPosition(), followed->localPosition() + offset,
                                           cd::Mathf::Clamp01(h * kPositionRate)));
  self->setLocalRotation(cd::Quaternion::Lerp(self->localRotation(), cd::Quaternion::Euler(kPitch, yaw, 0.0f),
                                              cd::Mathf::Clamp01(h * kRotationRate)));
}
