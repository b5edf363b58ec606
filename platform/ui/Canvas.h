#pragma once
// The root of a UI tree. A canvas covers the whole screen: the rectangles of
// its children are laid out in the full screen, and a rectangle that must
// keep clear of notches and rounded corners is fitted to the safe area with
// SafeAreaAnchors() (RectTransform.h). Canvases draw in rising sortingOrder
// (then in the order they were enabled); inside a canvas, objects draw
// parents first and then children in sibling order, so later siblings are
// on top. Only objects active in the hierarchy draw and take pointer events.

#include "platform/core/Component.h"

namespace cd {

class Canvas final : public Component {
  CD_COMPONENT(Canvas)
 public:
  int sortingOrder = 0;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace cd
