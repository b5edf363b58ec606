#pragma once
// The bridge through which scene and animation data start a runner's landing
// check: an animation event names CheckGroundState on the character's model.

#include "platform/core/Component.h"

class MoveHero;

class CheckGround : public cd::Component {
  CD_COMPONENT(CheckGround)
 public:
  cd::Ref<MoveHero> _moveHero;

  /// Starts one more landing check on `_moveHero`.
  void CheckGroundState();
};
