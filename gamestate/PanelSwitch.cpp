/*
 * Flips the panel by its own active flag, whatever its parents' state; with the panel unset or
 * destroyed, a press does nothing.
 */
#include "gamestate/PanelSwitch.h"

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

CD_REGISTER_COMPONENT(PanelSwitch)

void PanelSwitch::Describe(cd::TypeBuilder<PanelSwitch>& t) {
  t.Field("panel", &PanelSwitch::panel).Method("Toggle", &PanelSwitch::Toggle);
}

void PanelSwitch::Toggle() {
  if (cd::GameObject* go = panel.get()) go->SetActive(!go->activeSelf());
}
