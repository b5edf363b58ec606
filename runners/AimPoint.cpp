/*
 * Registers AimPoint as a component type without any described fields.
 */
#include "runners/AimPoint.h"

#include "platform/core/ComponentType.h"

CD_REGISTER_COMPONENT(AimPoint)

void AimPoint::Describe(cd::TypeBuilder<AimPoint>&) {}
