#pragma once
// A lane trigger volume: the scripted opponent inside it eases towards the
// left lane (local x 1.25).

#include "runners/Enemy.h"
#include "runners/EnemyLaneTrigger.h"

class EnemyLeft : public EnemyLaneTrigger {
  CD_COMPONENT(EnemyLeft)
 public:
  EnemyLeft() : EnemyLaneTrigger(&Enemy::turnLeftEnemy) {}
};
