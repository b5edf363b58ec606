#pragma once
// A lane trigger volume: the scripted opponent inside it eases towards the
// right lane (local x 0).

#include "runners/Enemy.h"
#include "runners/EnemyLaneTrigger.h"

class EnemyRight : public EnemyLaneTrigger {
  CD_COMPONENT(EnemyRight)
 public:
  EnemyRight() : EnemyLaneTrigger(&Enemy::turnRightEnemy) {}
};
