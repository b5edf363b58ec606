#pragma once
// A floating debug widget, as the toggle group finds it in the scene.

#include "debugpanel/WidgetType.h"

namespace DebugPanel {

class IPanelWidget {
 public:
  virtual ~IPanelWidget() = default;
  virtual DebugPanel::WidgetType WidgetType() const = 0;
};

}  // namespace DebugPanel
