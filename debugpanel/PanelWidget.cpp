/*
 * A pointer down clears the drag flag, a drag event moves the panel and sets it, and the pointer
 * up reads it to tell a tap from a drag. The position is stored when a drag ends and restored when
 * the widget is enabled.
 */
#include "debugpanel/PanelWidget.h"

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(PanelWidget, DebugPanel_PanelWidget, "PanelWidget")

void PanelWidget::Describe(cd::TypeBuilder<PanelWidget>& t) {
  t.Enum("_widgetType", &PanelWidget::_widgetType, WidgetTypeNames())
      .Field("_panel", &PanelWidget::_panel)
      .Field("_defaultPosition", &PanelWidget::_defaultPosition)
      .Enum("_tab", &PanelWidget::_tab, cd::ConsoleTabNames());
}

void PanelWidget::OnEnable() {
  // First among its siblings: the widget's own controls draw over it.
  _panel->gameObject()->SetSiblingIndex(0);
  LoadPosition();
}

void PanelWidget::OnPointerDown(const cd::PointerEventData&) { _isDrag = false; }

void PanelWidget::OnDrag(const cd::PointerEventData& event) {
  _panel->setScreenPosition(event.position);
  _isDrag = true;
}

void PanelWidget::OnPointerUp(const cd::PointerEventData&) {
  // A drag ends with a pointer up too; only a tap opens the console.
  if (_isDrag) return;
  cd::Console::Open(_tab, true);
}

void PanelWidget::OnEndDrag(const cd::PointerEventData&) { SavePosition(); }

void PanelWidget::ResetPosition() { _panel->anchoredPosition = {_defaultPosition.x, _defaultPosition.y}; }

void PanelWidget::LoadPosition() {
  // SavePosition writes both keys together, so the x key alone tells whether a position was
  // stored.
  if (!cd::Settings::HasKey(kPositionX)) {
    ResetPosition();
    return;
  }
  _panel->anchoredPosition = {cd::Settings::GetFloat(kPositionX), cd::Settings::GetFloat(kPositionY)};
}

void PanelWidget::SavePosition() {
  // Dragging sets a screen position, but the anchored one is stored, matching what LoadPosition
  // assigns.
  cd::Settings::SetFloat(kPositionX, _panel->anchoredPosition.x);
  cd::Settings::SetFloat(kPositionY, _panel->anchoredPosition.y);
}

}  // namespace DebugPanel
