/*
 * Copies the developer mode flag onto the listed objects. Update polls the flag, because other
 * code can change it, and calls Show only when it differs from shown_.
 */
#include "debugpanel/DeveloperTools.h"

#include "debugpanel/DeveloperMode.h"
#include "platform/console/Console.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(DeveloperTools, DebugPanel_DeveloperTools, "DeveloperTools")

void DeveloperTools::Describe(cd::TypeBuilder<DeveloperTools>& t) {
  t.Field("objects", &DeveloperTools::objects).Method("Toggle", &DeveloperTools::Toggle);
}

// Applied without comparing: shown_ starts false, so with the mode off Update alone would not hide
// objects left active.
void DeveloperTools::Start() { Show(DeveloperMode::On()); }

void DeveloperTools::Update() {
  // An open console that asks for no code (or was given it) is a developer's.
  if (cd::Console::IsOpen() && !cd::Console::IsLocked()) DeveloperMode::Set(true);
  if (DeveloperMode::On() != shown_) Show(DeveloperMode::On());
}

void DeveloperTools::Toggle() {
  DeveloperMode::Set(!DeveloperMode::On());
  Show(DeveloperMode::On());
}

void DeveloperTools::Show(bool on) {
  shown_ = on;
  for (const cd::Ref<cd::GameObject>& ref : objects) {
    // Empty references are skipped.
    if (cd::GameObject* go = ref.get()) go->SetActive(on);
  }
}

}  // namespace DebugPanel
