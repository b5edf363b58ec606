/*
 * Works out one goal per frame, the target's local position plus the offset, and makes three eased
 * steps: position, rotation, then position again towards that same goal.
 */
#include "cameras/MoveCam.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"

CD_REGISTER_COMPONENT(MoveCam)

void MoveCam::Describe(cd::TypeBuilder<MoveCam>& t) {
  t.Field("target_Offset", &MoveCam::target_Offset).Field("target", &MoveCam::target);
}

namespace {

const cd::Quaternion& ViewingAngle() {
  static const cd::Quaternion angle = cd::Quaternion::Euler(25.68f, -10.0f, -2.0f);
  return angle;
}

}  // namespace

void MoveCam::Update() {
  const cd::Vector3 goal = target->localPosition() + target_Offset;
  const float d = cd::Time::deltaTime();
  cd::GameObject* self = gameObject();
  self->setLocalPosition(cd::Vector3::Lerp(self->localPosition(), goal, cd::Mathf::Clamp01(d * kSlowPositionRate)));
  self->setLocalRotation(
      cd::Quaternion::Lerp(self->localRotation(), ViewingAngle(), cd::Mathf::Clamp01(d * kRotationRate)));
  // With d = 0.02 the share is 1.2, clamped to 1, which lands on the goal; with d = 0.01 it is
  // 0.6.
  self->setLocalPosition(cd::Vector3::Lerp(self->localPosition(), goal, cd::Mathf::Clamp01(d * kFastPositionRate)));
}
