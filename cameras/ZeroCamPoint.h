#pragma once
// Pins its object to the plane x = 0: it keeps following height and distance
// but not sideways motion.

#include "platform/core/Component.h"

class ZeroCamPoint : public cd::Component {
  CD_COMPONENT(ZeroCamPoint)
 public:
  void Update() override;
};
