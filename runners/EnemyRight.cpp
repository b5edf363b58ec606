/*
 * Registers EnemyRight; its trigger handling is inherited from EnemyLaneTrigger.
 */
#include "runners/EnemyRight.h"

#include "platform/core/ComponentType.h"

CD_REGISTER_COMPONENT(EnemyRight)

void EnemyRight::Describe(cd::TypeBuilder<EnemyRight>&) {}
