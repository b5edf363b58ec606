/*
 * Switches `_button` off once on start, if its own active flag is set; nothing here switches it on
 * again, so showing it is left to others.
 */
#include "debugpanel/DebugPanelButton.h"

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(DebugPanelButton, DebugPanel_DebugPanelButton, "DebugPanelButton")

void DebugPanelButton::Describe(cd::TypeBuilder<DebugPanelButton>& t) {
  t.Field("_button", &DebugPanelButton::_button).Method("ShowDebugPanel", &DebugPanelButton::ShowDebugPanel);
}

void DebugPanelButton::Start() {
  if (_button->activeSelf()) _button->SetActive(false);
}

}  // namespace DebugPanel
