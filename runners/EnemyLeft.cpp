#include "runners/EnemyLeft.h"

#include "platform/core/ComponentType.h"
#include "runners/Enemy.h"

CD_REGISTER_COMPONENT(EnemyLeft)

void EnemyLeft::Describe(cd::TypeBuilder<EnemyLeft>&) {}

void EnemyLeft::OnTriggerEnter(cd::Collider* other) {
  if (Enemy* enemy = Enemy::Entering(other)) enemy->turnLeftEnemy = true;
}

void EnemyLeft::OnTriggerExit(cd::Collider* other) {
  if (Enemy* enemy = Enemy::Leaving(other)) enemy->turnLeftEnemy = false;
}
