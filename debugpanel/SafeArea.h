#pragma once
// Fits a UI rectangle to the screen's safe area (clear of notches and rounded
// corners) when enabled, and again whenever the device turns between
// portrait and landscape.

#include "platform/core/Component.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace DebugPanel {

class SafeArea : public cd::Component {
  CD_COMPONENT(SafeArea)
 public:
  /// The rectangle to fit; the object's own when left empty.
  cd::Ref<cd::RectTransform> _rectTransform;

  void OnEnable() override;
  void Update() override;

 private:
  void ApplySafeArea(cd::Rect area);

  cd::Rect _rect;
  bool _checkSafeArea = false;
  cd::ScreenOrientation _deviceOrientation = cd::ScreenOrientation::Landscape;
};

}  // namespace DebugPanel
