#pragma once
// What EnemyLeft and EnemyRight share: a trigger volume that sets one lane
// flag of the scripted opponent inside it and clears it as the opponent
// leaves. Entering, the collider must be tagged "Enemy"; leaving, any collider
// carrying an Enemy counts.

#include "platform/core/Component.h"

class Enemy;

class EnemyLaneTrigger : public cd::Component {
 public:
  void OnTriggerEnter(cd::Collider* other) override;
  void OnTriggerExit(cd::Collider* other) override;

 protected:
  explicit EnemyLaneTrigger(bool Enemy::*flag) : flag_(flag) {}

 private:
  bool Enemy::*flag_;
};
