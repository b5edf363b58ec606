#pragma once
// The kinds of floating debug widget.

#include <string>
#include <vector>

namespace DebugPanel {

enum class WidgetType : int { Base = 0, FpsOnly = 1 };

/// The names scene data writes the kinds with, in value order.
inline const std::vector<std::string>& WidgetTypeNames() {
  static const std::vector<std::string> names = {"Base", "FpsOnly"};
  return names;
}

}  // namespace DebugPanel
