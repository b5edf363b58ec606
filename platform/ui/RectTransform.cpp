/*
 * Resolves UI rectangles to screen pixels on demand: rect() asks parentRect(), which calls rect()
 * on the nearest ancestor with a rectangle, until a canvas or the top of the tree yields the
 * screen. Nothing is cached, so each call sees the current anchors and screen size.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/ComponentType.h"
#include "platform/ui/Canvas.h"

namespace cd {

CD_REGISTER_COMPONENT(RectTransform)

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("pivot", &RectTransform::pivot);
}

// On a 1000 by 2000 screen, an area at y 100 with height 1800 and full width gives (0, 0.05) and
// (1, 0.95).
AnchorRange SafeAreaAnchors(Rect area, int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return {};
  float w = static_cast<float>(screenWidth);
  float h = static_cast<float>(screenHeight);
  return {{area.x / w, area.y / h}, {(area.x + area.width) / w, (area.y + area.height) / h}};
}

AnchorRange SafeAreaAnchors() { return SafeAreaAnchors(Screen::safeArea(), Screen::width(), Screen::height()); }

namespace {

Rect ScreenRect() { return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

}  // namespace

Rect RectTransform::parentRect() const {
  // A canvas's own rectangle is the screen; objects without a rectangle of
  // their own pass their parent's on.
  for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
    // Tested before RectTransform, so a canvas's own anchors and size never affect its children
    // here.
    if (p->GetComponent<Canvas>()) return ScreenRect();
    if (auto* rt = p->GetComponent<RectTransform>()) return rt->rect();
  }
  return ScreenRect();
}

Rect RectTransform::rect() const {
  if (gameObject()->GetComponent<Canvas>()) return ScreenRect();
  return ComputeRect(parentRect());
}

Vector2 RectTransform::screenPosition() const {
  Rect r = rect();
  return {r.x + r.width * pivot.x, r.y + r.height * pivot.y};
}

// The pivot moves one to one with anchoredPosition, so adding the difference is enough whatever
// the anchors: from x 300 to 340 adds 40.
void RectTransform::setScreenPosition(Vector2 p) { anchoredPosition += p - screenPosition(); }

}  // namespace cd
