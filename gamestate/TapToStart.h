#pragma once
// Spawns a marker where a touch ends: a tap marker when the finger did not
// move, a swipe marker when it did. Only the first touch counts.

#include "platform/core/Component.h"
#include "platform/input/Input.h"
#include "platform/math/Vector2.h"

class TapToStart : public cd::Component {
  CD_COMPONENT(TapToStart)
 public:
  cd::Ref<cd::GameObject> tap;
  cd::Ref<cd::GameObject> swipe;
  cd::Touch touch;
  cd::Vector2 beginTouchPosition;
  cd::Vector2 endTouchPosition;

  void Update() override;
};
