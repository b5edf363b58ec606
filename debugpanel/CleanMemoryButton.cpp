/*
 * Runs the clean-up as a routine spread over frames, so the press returns without waiting for the
 * unload to finish.
 */
#include "debugpanel/CleanMemoryButton.h"

#include "platform/core/ComponentType.h"
#include "platform/core/SystemInfo.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(CleanMemoryButton, DebugPanel_CleanMemoryButton, "CleanMemoryButton")

void CleanMemoryButton::Describe(cd::TypeBuilder<CleanMemoryButton>& t) {
  t.Method("CleanMemory", &CleanMemoryButton::CleanMemory);
}

void CleanMemoryButton::CleanMemory() { StartRoutine(GCCollect()); }

cd::Routine CleanMemoryButton::GCCollect() {
  auto unloading = cd::SystemInfo::UnloadUnusedAssets();
  while (!unloading->isDone()) co_await cd::WaitForNextFrame{};
  // Comes after the wait, so that memory given back by the unload can be released too.
  cd::SystemInfo::ReleaseCachedMemory();
}

}  // namespace DebugPanel
