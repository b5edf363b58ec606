#pragma once
// Shows a level's developer controls while developer mode is on and hides
// them while it is off (DeveloperMode.h). The scene authors them switched
// off, so a player's run never shows them for a frame. Opening the console
// past its entry code turns developer mode on.

#include <vector>

#include "platform/core/Component.h"

namespace DebugPanel {

class DeveloperTools : public cd::Component {
  CD_COMPONENT(DeveloperTools)
 public:
  /// Active exactly while developer mode is on.
  std::vector<cd::Ref<cd::GameObject>> objects;

  void Start() override;
  void Update() override;

  /// The HUD toggle: developer mode on or off.
  void Toggle();

 private:
  void Show(bool on);
  bool shown_ = false;
};

}  // namespace DebugPanel
