/*
 * Writes the position back every frame with x set to 0, y and z unchanged.
 */
#include "cameras/ZeroCamPoint.h"

#include "platform/core/ComponentType.h"

CD_REGISTER_COMPONENT(ZeroCamPoint)

void ZeroCamPoint::Describe(cd::TypeBuilder<ZeroCamPoint>&) {}

void ZeroCamPoint::Update() {
  const cd::Vector3 p = gameObject()->position();
  gameObject()->setPosition({0.0f, p.y, p.z});
}
