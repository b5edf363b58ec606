/*
 * Start records the authored offsets, sizes, font sizes and corner radii once, and Apply writes
 * them back multiplied by the current factor. Since it multiplies the recorded values and not the
 * live ones, repeated resizes do not add up. Update calls Apply again only when the screen differs
 * from the size applied last.
 */
#include "gamestate/HudScale.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

CD_REGISTER_COMPONENT(HudScale)

void HudScale::Describe(cd::TypeBuilder<HudScale>&) {}

float HudScale::Factor(int width, int height) {
  const int shortSide = std::min(width, height);
  // A screen without area gets the neutral factor instead of the lower limit.
  if (shortSide <= 0) return 1.0f;
  // 1280x720 gives 1, 390x844 gives 390 / 720 = 0.54, and 320x200 gives 0.28, which is raised to
  // 0.5.
  return std::clamp(static_cast<float>(shortSide) / kReferenceShortSide, 0.5f, 2.0f);
}

void HudScale::Start() {
  // What the scene authored, once: the factor always applies to these.
  for (cd::RectTransform* rt : gameObject()->GetComponentsInChildren<cd::RectTransform>(true)) {
    rects_.push_back({cd::Ref<cd::RectTransform>(rt), rt->anchoredPosition, rt->sizeDelta});
  }
  for (cd::Text* text : gameObject()->GetComponentsInChildren<cd::Text>(true)) {
    labels_.push_back({cd::Ref<cd::Text>(text), text->fontSize});
  }
  for (cd::Image* image : gameObject()->GetComponentsInChildren<cd::Image>(true)) {
    corners_.push_back({cd::Ref<cd::Image>(image), image->cornerRadius});
  }
  Apply();
}

void HudScale::Update() {
  if (cd::Screen::width() != width_ || cd::Screen::height() != height_) Apply();
}

void HudScale::Apply() {
  width_ = cd::Screen::width();
  height_ = cd::Screen::height();
  factor_ = Factor(width_, height_);
  for (const Rect& r : rects_) {
    // Elements destroyed since Start are skipped; ones added later were not recorded and keep
    // their own size.
    if (cd::RectTransform* rt = r.rt.get()) {
      rt->anchoredPosition = r.position * factor_;
      rt->sizeDelta = r.size * factor_;
    }
  }
  for (const Label& l : labels_) {
    if (cd::Text* text = l.text.get()) text->fontSize = l.fontSize * factor_;
  }
  for (const Corner& c : corners_) {
    if (cd::Image* image = c.image.get()) image->cornerRadius = c.radius * factor_;
  }
}
