#pragma once
// A lane trigger volume: the scripted opponent inside it eases towards the
// right lane (local x 0).

#include "platform/core/Component.h"

class EnemyRight : public cd::Component {
  CD_COMPONENT(EnemyRight)
 public:
  void OnTriggerEnter(cd::Collider* other) override;
  void OnTriggerExit(cd::Collider* other) override;
};
