/*
 * Arms on the first press and crashes on a second one, with askedAt_ as the only state: -1 means
 * not asking, otherwise it is the time of the first press. Update withdraws the question once more
 * than kConfirmSeconds have passed.
 */
#include "debugpanel/ForceCrashButton.h"

#include "debugpanel/DeveloperMode.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(ForceCrashButton, DebugPanel_ForceCrashButton, "ForceCrashButton")

void ForceCrashButton::Describe(cd::TypeBuilder<ForceCrashButton>& t) {
  t.Field("caption", &ForceCrashButton::caption).Method("OnClick", &ForceCrashButton::OnClick);
}

void ForceCrashButton::Update() {
  if (Asking() && cd::Time::unscaledTime() - askedAt_ > kConfirmSeconds) Ask(false);
}

void ForceCrashButton::OnClick() {
  // Checked on both presses, so switching developer mode off in between also stops the crash.
  if (!DeveloperMode::On()) {
    cd::Log::Warning("the crash button works in developer mode only");
    return;
  }
  if (!Asking()) {
    Ask(true);
    return;
  }
  cd::SystemInfo::ForceCrash(cd::SystemInfo::ForcedCrashCategory::FatalError, "the debug panel's crash button");
}

void ForceCrashButton::Ask(bool asking) {
  askedAt_ = asking ? cd::Time::unscaledTime() : -1.0f;
  if (cd::Text* text = caption.get()) text->setText(asking ? "crash? again" : "crash");
}

}  // namespace DebugPanel
