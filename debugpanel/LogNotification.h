#pragma once
// Counts the warnings and errors written to the log while enabled.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace DebugPanel {

class LogNotification : public cd::Component {
  CD_COMPONENT(LogNotification)
 public:
  cd::Ref<cd::Text> _warning;
  cd::Ref<cd::Text> _error;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleLog(const std::string& logString, const std::string& stackTrace, cd::LogType type);
  void UpdateWidgetCounter();
  void ResetLogCount();

  int _warningCounter = 0;
  int _errorCounter = 0;
  int _subscription = 0;
};

}  // namespace DebugPanel
