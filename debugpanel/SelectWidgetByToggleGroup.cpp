/*
 * Pairs toggles with widgets by comparing their WidgetType. Start first switches on the toggles
 * whose kind is found in the scene, then subscribes to every toggle. From then on a change passes
 * through ToggleValueChanged to the IToggleWidget beside the toggle. OnDestroy ends the
 * subscriptions.
 */
#include "debugpanel/SelectWidgetByToggleGroup.h"

#include "debugpanel/IPanelWidget.h"
#include "debugpanel/IToggleWidget.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Scene.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(SelectWidgetByToggleGroup, DebugPanel_SelectWidgetByToggleGroup, "SelectWidgetByToggleGroup")

void SelectWidgetByToggleGroup::Describe(cd::TypeBuilder<SelectWidgetByToggleGroup>& t) {
  t.Field("_toggles", &SelectWidgetByToggleGroup::_toggles);
}

namespace {

// Tests each component on the toggle's object for the interface; the first match wins, and null
// means the toggle controls nothing.
IToggleWidget* ToggleWidgetOn(const cd::Toggle& toggle) {
  for (const auto& c : toggle.gameObject()->components()) {
    if (auto* w = dynamic_cast<IToggleWidget*>(c.get())) return w;
  }
  return nullptr;
}

}  // namespace

void SelectWidgetByToggleGroup::Start() {
  for (cd::Component* c : gameObject()->scene()->FindAll<cd::Component>()) {
    auto* widget = dynamic_cast<IPanelWidget*>(c);
    if (!widget) continue;
    for (const cd::Ref<cd::Toggle>& ref : _toggles) {
      IToggleWidget* target = ToggleWidgetOn(*ref);
      if (target && target->WidgetType() == widget->WidgetType()) ref->SetIsOn(true);
    }
  }
  // Listening starts only now, so matching the widgets above shows nothing twice.
  for (const cd::Ref<cd::Toggle>& ref : _toggles) {
    cd::Toggle* toggle = ref.get();
    // The handler captures this component, so its token is kept for OnDestroy to remove it.
    int token = toggle->AddListener([this, toggle](bool) { ToggleValueChanged(*toggle); });
    _listening.push_back({ref, token});
  }
}

void SelectWidgetByToggleGroup::OnDestroy() {
  for (const Listening& l : _listening) {
    // A toggle may already be gone; its reference then gives null and is skipped.
    if (cd::Toggle* toggle = l.toggle.get()) toggle->RemoveListener(l.token);
  }
  _listening.clear();
}

void SelectWidgetByToggleGroup::ToggleValueChanged(cd::Toggle& toggle) {
  IToggleWidget* target = ToggleWidgetOn(toggle);
  if (!target) return;
  if (toggle.isOn()) target->Show();
  else target->Hide();
}

}  // namespace DebugPanel
