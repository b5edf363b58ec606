#pragma once
// Turns its object to face the way it has just moved over the ground. A tenth
// of the parent's horizontal heading is mixed in, so the object also has a
// heading at rest. The displacement is per frame, not per second: at low
// speeds or high frame rates the parent's heading weighs more.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class LookAtOldPos : public cd::Component {
  CD_COMPONENT(LookAtOldPos)
 private:
  /// Last frame's position, flattened to height 0 after the first frame.
  cd::Vector3 posOLd;

 public:
  /// Weight of the parent's heading against one unit of displacement.
  static constexpr float kParentHeadingWeight = 0.1f;

  void Start() override;
  void Update() override;
};
