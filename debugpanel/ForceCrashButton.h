#pragma once
// Crashes the game on purpose, to try the crash report on a device. Only in
// developer mode, and only when asked twice: the first press turns the
// caption into a question, a second one within a few seconds crashes.

#include "platform/core/Component.h"

namespace cd {
class Text;
}

namespace DebugPanel {

class ForceCrashButton : public cd::Component {
  CD_COMPONENT(ForceCrashButton)
 public:
  /// The caption that asks for the confirmation (optional).
  cd::Ref<cd::Text> caption;
  /// How long the question stands, in real seconds (the game may be paused).
  static constexpr float kConfirmSeconds = 3.0f;

  void Update() override;
  /// Asks for the confirmation; when it stands, ends the process abnormally.
  void OnClick();
  bool Asking() const { return askedAt_ >= 0.0f; }

 private:
  void Ask(bool asking);
  float askedAt_ = -1.0f;
};

}  // namespace DebugPanel
