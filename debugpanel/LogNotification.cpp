#include "debugpanel/LogNotification.h"

#include "platform/core/ComponentType.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(LogNotification, DebugPanel_LogNotification, "LogNotification")

void LogNotification::Describe(cd::TypeBuilder<LogNotification>& t) {
  t.Field("_warning", &LogNotification::_warning).Field("_error", &LogNotification::_error);
}

void LogNotification::OnEnable() {
  // The labels keep the old counts until the next message arrives.
  ResetLogCount();
  _subscription = cd::Log::Subscribe([this](const std::string& message, const std::string& stack, cd::LogType type) {
    HandleLog(message, stack, type);
  });
}

void LogNotification::OnDisable() {
  cd::Log::Unsubscribe(_subscription);
  _subscription = 0;
}

void LogNotification::HandleLog(const std::string&, const std::string&, cd::LogType type) {
  switch (type) {
    case cd::LogType::Error:
    case cd::LogType::Assert:
    case cd::LogType::Exception: ++_errorCounter; break;
    case cd::LogType::Warning: ++_warningCounter; break;
    case cd::LogType::Log: break;
  }
  UpdateWidgetCounter();
}

void LogNotification::UpdateWidgetCounter() {
  // Runs inside the log's delivery: a missing label must not throw, or the
  // error logged about it would come straight back here.
  if (cd::Text* warning = _warning.get()) warning->setText(std::to_string(_warningCounter));
  if (cd::Text* error = _error.get()) error->setText(std::to_string(_errorCounter));
}

void LogNotification::ResetLogCount() {
  _warningCounter = 0;
  _errorCounter = 0;
}

}  // namespace DebugPanel
