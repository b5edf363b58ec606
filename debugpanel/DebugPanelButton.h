#pragma once
// The debug panel's entry on the HUD: the HUD's button toggles this
// component's object (Buttons.ShowButtons); `_button` is hidden at start.

#include "platform/core/Component.h"

namespace DebugPanel {

class DebugPanelButton : public cd::Component {
  CD_COMPONENT(DebugPanelButton)
 public:
  cd::Ref<cd::GameObject> _button;

  void Start() override;
  /// Bound to a UI button in some scenes; it has nothing to do.
  void ShowDebugPanel() {}
};

}  // namespace DebugPanel
