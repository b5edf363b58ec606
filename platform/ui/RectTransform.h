#pragma once
// The rectangle of a UI object, placed inside its parent's rectangle by
// anchors, as mainstream engines do: anchorMin and anchorMax are fractions of
// the parent rectangle; the pivot (a fraction of this rectangle) sits at the
// anchors' reference point plus anchoredPosition; sizeDelta is the size on top
// of the anchors' spread. Everything is in screen pixels with the origin at
// the bottom-left. The parent rectangle of a canvas's direct children is the
// whole screen (see Canvas.h). A rectangle with no canvas above it is laid
// out in the screen but neither drawn nor hit.

#include "platform/core/Component.h"
#include "platform/math/Vector2.h"
#include "platform/render/Screen.h"

namespace cd {

/// Anchors in normalised parent terms.
struct AnchorRange {
  Vector2 min;
  Vector2 max = Vector2::one();
  bool operator==(const AnchorRange&) const = default;
};

/// The anchors that make a rectangle of the whole screen cover `area`: a safe
/// area equal to the screen gives (0, 0) and (1, 1). A screen without size
/// gives the whole range.
AnchorRange SafeAreaAnchors(Rect area, int screenWidth, int screenHeight);
/// The same for the current screen and its safe area.
AnchorRange SafeAreaAnchors();

class RectTransform final : public Component {
  CD_COMPONENT(RectTransform)
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};
  Vector2 pivot{0.5f, 0.5f};

  void SetAnchors(AnchorRange anchors) {
    anchorMin = anchors.min;
    anchorMax = anchors.max;
  }

  /// This rectangle inside the given parent rectangle. Inline: the layout
  /// runs it for every rectangle of every canvas while the pointer is held.
  Rect ComputeRect(const Rect& parent) const {
    Vector2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    Vector2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    Vector2 size = (hi - lo) + sizeDelta;
    Vector2 reference{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    Vector2 at = reference + anchoredPosition;
    return {at.x - size.x * pivot.x, at.y - size.y * pivot.y, size.x, size.y};
  }
  /// This rectangle on the screen, through the parents up to the canvas.
  Rect rect() const;
  /// The rectangle of whatever this one is placed in.
  Rect parentRect() const;
  /// The pivot on the screen: where a screen-space UI object "is".
  Vector2 screenPosition() const;
  /// Moves the rectangle (through anchoredPosition) so that its pivot is at p.
  void setScreenPosition(Vector2 p);
};

}  // namespace cd
