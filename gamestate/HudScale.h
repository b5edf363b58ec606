#pragma once
// Scales a HUD with the screen: the layout is authored for a screen whose
// short side is 720 pixels, and every rectangle's offsets and size, every
// label's font size and every image's corner radius under this object are the
// authored ones times the screen's short side / 720 (0.5 to 2). So a phone
// held either way and a small window show the same HUD, only smaller, and
// nothing that is apart at 1280x720 comes together. Applied at start and
// again whenever the screen changes size.

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace cd {
class Image;
class RectTransform;
class Text;
}  // namespace cd

class HudScale : public cd::Component {
  CD_COMPONENT(HudScale)
 public:
  static constexpr float kReferenceShortSide = 720.0f;
  /// The factor for a screen of this size.
  static float Factor(int width, int height);

  void Start() override;
  void Update() override;
  float factor() const { return factor_; }

 private:
  void Apply();

  struct Rect {
    cd::Ref<cd::RectTransform> rt;
    cd::Vector2 position, size;
  };
  struct Label {
    cd::Ref<cd::Text> text;
    float fontSize;
  };
  struct Corner {
    cd::Ref<cd::Image> image;
    float radius;
  };
  std::vector<Rect> rects_;
  std::vector<Label> labels_;
  std::vector<Corner> corners_;
  int width_ = 0, height_ = 0;
  float factor_ = 1.0f;
};
