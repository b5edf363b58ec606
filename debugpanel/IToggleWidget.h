#pragma once
// What a toggle of the debug panel switches: the floating widget of one kind.

#include "debugpanel/WidgetType.h"

namespace DebugPanel {

class IToggleWidget {
 public:
  virtual ~IToggleWidget() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual DebugPanel::WidgetType WidgetType() const = 0;
};

}  // namespace DebugPanel
