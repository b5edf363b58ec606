#include "debugpanel/PanelWidget.h"

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"
#include "platform/render/Screen.h"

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

void PanelWidget::Update() {
  if (cd::Screen::width() == screenWidth_ && cd::Screen::height() == screenHeight_) return;
  KeepOnScreen();
}

bool PanelWidget::OnPanel(cd::Vector2 p) const {
  const cd::Rect r = _panel->rect();
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

void PanelWidget::OnPointerDown(const cd::PointerEventData&) { _isDrag = false; }

void PanelWidget::OnBeginDrag(const cd::PointerEventData& event) {
  // Decided where the press went down, before anything moved.
  draggingPanel_ = OnPanel(event.pressPosition);
}

void PanelWidget::OnDrag(const cd::PointerEventData& event) {
  if (!draggingPanel_) return;
  _panel->setScreenPosition(event.position);
  KeepOnScreen();
  _isDrag = true;
}

void PanelWidget::OnPointerUp(const cd::PointerEventData& event) {
  // A drag ends with a pointer up too; only a tap opens the console.
  if (_isDrag || !OnPanel(event.pressPosition)) return;
  cd::Console::Open(_tab, true);
}

void PanelWidget::OnEndDrag(const cd::PointerEventData&) {
  if (_isDrag) SavePosition();
  draggingPanel_ = false;
}

void PanelWidget::ResetPosition() {
  _panel->anchoredPosition = {_defaultPosition.x, _defaultPosition.y};
  KeepOnScreen();
}

void PanelWidget::KeepOnScreen() {
  screenWidth_ = cd::Screen::width();
  screenHeight_ = cd::Screen::height();
  const cd::Rect r = _panel->rect();
  const cd::Rect area = _panel->parentRect();
  // Along each axis: back inside past the far edge, then past the near one, so
  // a panel bigger than the screen keeps its left and bottom edges in view.
  auto shift = [](float lo, float size, float areaLo, float areaSize) {
    float d = 0.0f;
    if (lo + size > areaLo + areaSize) d = areaLo + areaSize - (lo + size);
    if (lo + d < areaLo) d = areaLo - lo;
    return d;
  };
  _panel->anchoredPosition +=
      cd::Vector2(shift(r.x, r.width, area.x, area.width), shift(r.y, r.height, area.y, area.height));
}

void PanelWidget::LoadPosition() {
  if (!cd::Settings::HasKey(kPositionX)) {
    ResetPosition();
    return;
  }
  _panel->anchoredPosition = {cd::Settings::GetFloat(kPositionX), cd::Settings::GetFloat(kPositionY)};
  // Stored in a bigger window, or by hand: never off the screen.
  KeepOnScreen();
}

void PanelWidget::SavePosition() {
  // Dragging sets a screen position, but the anchored one is stored, matching what LoadPosition
  // assigns.
  cd::Settings::SetFloat(kPositionX, _panel->anchoredPosition.x);
  cd::Settings::SetFloat(kPositionY, _panel->anchoredPosition.y);
}

}  // namespace DebugPanel
