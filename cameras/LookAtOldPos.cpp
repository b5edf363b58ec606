#include "cameras/LookAtOldPos.h"

#include "platform/core/ComponentType.h"

CD_REGISTER_COMPONENT(LookAtOldPos)

void LookAtOldPos::Describe(cd::TypeBuilder<LookAtOldPos>& t) { t.Field("posOLd", &LookAtOldPos::posOLd); }

void LookAtOldPos::Start() { posOLd = gameObject()->position(); }

void LookAtOldPos::Update() {
  cd::GameObject* self = gameObject();
  cd::GameObject* parent = self->parent();
  if (!parent) cd::ThrowMissingReference(describe() + ": needs a parent object for its heading");

  const cd::Vector3 p = self->position();
  const cd::Vector3 current(p.x, 0.0f, p.z);
  const cd::Vector3 heading = parent->forward();
  const cd::Vector3 dir = (current - posOLd) + kParentHeadingWeight * cd::Vector3(heading.x, 0.0f, heading.z);
  // No direction at all (a parent facing straight up, standing still): keep
  // the last heading rather than snapping to the identity.
  if (dir.sqrMagnitude() > 1e-12f) self->setRotation(cd::Quaternion::LookRotation(dir, cd::Vector3::up()));
  posOLd = current;
}
