#pragma once
// A button's panel that opens and closes at each press (the settings panel).

#include "platform/core/Component.h"

class PanelSwitch : public cd::Component {
  CD_COMPONENT(PanelSwitch)
 public:
  cd::Ref<cd::GameObject> panel;

  /// Shows the panel when hidden, hides it when shown.
  void Toggle();
};
