#include "runners/GravityCastom.h"

#include "platform/core/ComponentType.h"
#include "platform/physics/Rigidbody.h"

CD_REGISTER_COMPONENT(GravityCastom)

void GravityCastom::Describe(cd::TypeBuilder<GravityCastom>& t) {
  t.Field("gravityScale", &GravityCastom::gravityScale);
}

void GravityCastom::OnEnable() {
  m_rb = GetComponent<cd::Rigidbody>();
  // Stays off once switched off here: disabling this component leaves the body
  // without gravity until it is enabled again.
  m_rb->setUseGravity(false);
}

void GravityCastom::FixedUpdate() {
  // A force, not an acceleration: a heavier body falls more slowly.
  m_rb->AddForce(cd::Vector3(0.0f, globalGravity * gravityScale, 0.0f), cd::ForceMode::Force);
}
