/*
 * Offers the crash as a bindable method and passes on a fixed text naming this button as the
 * cause.
 */
#include "debugpanel/ForceCrashButton.h"

#include "platform/core/ComponentType.h"
#include "platform/core/SystemInfo.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(ForceCrashButton, DebugPanel_ForceCrashButton, "ForceCrashButton")

void ForceCrashButton::Describe(cd::TypeBuilder<ForceCrashButton>& t) {
  t.Method("OnClick", &ForceCrashButton::OnClick);
}

void ForceCrashButton::OnClick() {
  // OnClick is declared noreturn, so this call must not come back.
  cd::SystemInfo::ForceCrash(cd::SystemInfo::ForcedCrashCategory::FatalError, "the debug panel's crash button");
}

}  // namespace DebugPanel
