#pragma once
// A lane trigger volume: the scripted opponent inside it eases towards the
// left lane (local x 1.25).

#include "platform/core/Component.h"

class EnemyLeft : public cd::Component {
  CD_COMPONENT(EnemyLeft)
 public:
  void OnTriggerEnter(cd::Collider* other) override;
  void OnTriggerExit(cd::Collider* other) override;
};
