#pragma once
// Ties the debug panel's toggles to the floating widgets: a toggle switched
// on shows the widget of its kind, switched off hides it. At start the
// toggle of a widget already on screen is switched on to match it.

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Toggle.h"

namespace DebugPanel {

class SelectWidgetByToggleGroup : public cd::Component {
  CD_COMPONENT(SelectWidgetByToggleGroup)
 public:
  std::vector<cd::Ref<cd::Toggle>> _toggles;

  void Start() override;
  void OnDestroy() override;

 private:
  void ToggleValueChanged(cd::Toggle& toggle);

  struct Listening {
    cd::Ref<cd::Toggle> toggle;
    int token;
  };
  std::vector<Listening> _listening;
};

}  // namespace DebugPanel
