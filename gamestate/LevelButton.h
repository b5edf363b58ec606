#pragma once

#include "platform/core/Component.h"
#include "platform/ui/ShownNumber.h"

namespace cd {
class Text;
}

/// A level label kept up to date every frame: "Level " and the game state's
/// level number, its text made again only when the number or the label changed.
class LevelButton : public cd::Component {
  CD_COMPONENT(LevelButton)
 public:
  cd::Ref<cd::Text> text;
  void Update() override;

 private:
  cd::ShownNumber shown_;
};
