/*
 * Registers EnemyLeft; its trigger handling is inherited from EnemyLaneTrigger.
 */
#include "runners/EnemyLeft.h"

#include "platform/core/ComponentType.h"

CD_REGISTER_COMPONENT(EnemyLeft)

void EnemyLeft::Describe(cd::TypeBuilder<EnemyLeft>&) {}
