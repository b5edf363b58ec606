#include "runners/EnemyRight.h"

#include "platform/core/ComponentType.h"
#include "runners/Enemy.h"

CD_REGISTER_COMPONENT(EnemyRight)

void EnemyRight::Describe(cd::TypeBuilder<EnemyRight>&) {}

void EnemyRight::OnTriggerEnter(cd::Collider* other) {
  if (Enemy* enemy = Enemy::Entering(other)) enemy->turnRightEnemy = true;
}

void EnemyRight::OnTriggerExit(cd::Collider* other) {
  if (Enemy* enemy = Enemy::Leaving(other)) enemy->turnRightEnemy = false;
}
