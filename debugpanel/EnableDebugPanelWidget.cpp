/*
 * OnEnable takes over a fitting widget, Show creates one from the template when none is alive, and
 * Hide requests its destruction. They share `_widget`, the one record here of what is shown.
 */
#include "debugpanel/EnableDebugPanelWidget.h"

#include "debugpanel/PanelWidget.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(EnableDebugPanelWidget, DebugPanel_EnableDebugPanelWidget, "EnableDebugPanelWidget")

void EnableDebugPanelWidget::Describe(cd::TypeBuilder<EnableDebugPanelWidget>& t) {
  t.Enum("_widgetType", &EnableDebugPanelWidget::_widgetType, WidgetTypeNames())
      .Field("_panel", &EnableDebugPanelWidget::_panel)
      .Method("Show", &EnableDebugPanelWidget::Show)
      .Method("Hide", &EnableDebugPanelWidget::Hide);
}

void EnableDebugPanelWidget::OnEnable() {
  PanelWidget* existing = gameObject()->scene()->FindFirst<PanelWidget>();
  if (existing && existing->WidgetType() == _widgetType) _widget = cd::Ref<cd::GameObject>(existing->gameObject());
}

void EnableDebugPanelWidget::Show() {
  cd::GameObject* templ = _panel.get();
  // A widget being destroyed at the end of this frame no longer counts.
  if (!templ || (_widget && !_widget->destroyRequested())) return;
  _widget = cd::Ref<cd::GameObject>(cd::Instantiate(*templ, templ->position(), templ->rotation()));
}

void EnableDebugPanelWidget::Hide() {
  // The reference is left in place. Until the object is gone Show goes by destroyRequested, so
  // Hide and then Show within one frame creates a new widget.
  if (cd::GameObject* shown = _widget.get()) cd::Destroy(shown);
}

}  // namespace DebugPanel
