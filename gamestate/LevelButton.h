#pragma once

#include "platform/core/Component.h"

namespace cd {
class Text;
}

/// A level label rewritten every frame: "Level " and the game state's level number.
class LevelButton : public cd::Component {
  CD_COMPONENT(LevelButton)
 public:
  cd::Ref<cd::Text> text;
  void Update() override;
};
