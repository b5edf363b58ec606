#pragma once
// Crashes the game on purpose, to try the crash report on a device.

#include "platform/core/Component.h"

namespace DebugPanel {

class ForceCrashButton : public cd::Component {
  CD_COMPONENT(ForceCrashButton)
 public:
  /// Does not return: the process ends abnormally.
  [[noreturn]] void OnClick();
};

}  // namespace DebugPanel
