/*
 * Turns the screen's safe area into anchors for one rectangle. OnEnable compares the current area
 * with the last one applied, and Update compares the orientation; ApplySafeArea records both
 * values, so neither repeats work already done.
 */
#include "debugpanel/SafeArea.h"

#include "platform/core/ComponentType.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(SafeArea, DebugPanel_SafeArea, "SafeArea")

void SafeArea::Describe(cd::TypeBuilder<SafeArea>& t) { t.Field("_rectTransform", &SafeArea::_rectTransform); }

void SafeArea::OnEnable() {
  if (!_rectTransform) _rectTransform = cd::Ref<cd::RectTransform>(GetComponent<cd::RectTransform>());
  cd::Rect area = cd::Screen::safeArea();
  // With an equal area the anchors set earlier still fit.
  if (area == _rect) return;
  ApplySafeArea(area);
  _checkSafeArea = true;
}

void SafeArea::Update() {
  // Only a turn of the device is watched: it is what moves the cut-outs.
  if (_checkSafeArea && cd::Screen::orientation() != _deviceOrientation) ApplySafeArea(cd::Screen::safeArea());
}

void SafeArea::ApplySafeArea(cd::Rect area) {
  _rectTransform->SetAnchors(cd::SafeAreaAnchors(area, cd::Screen::width(), cd::Screen::height()));
  _rect = area;
  _deviceOrientation = cd::Screen::orientation();
}

}  // namespace DebugPanel
