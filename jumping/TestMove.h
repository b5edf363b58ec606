#pragma once
// A prototype mover: slides its object along its own left and right axes
// while A or D is held.

#include "platform/core/Component.h"

class TestMove : public cd::Component {
  CD_COMPONENT(TestMove)
 public:
  void Update() override;
};
