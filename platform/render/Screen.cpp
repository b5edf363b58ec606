#include "platform/render/Screen.h"

#include <algorithm>

#include "platform/core/EngineLocal.h"

namespace cd::Screen {
namespace {

// The safe area is kept as the cut-outs' depth from each edge, so that it
// follows a resized window and turns with the device.
struct Insets {
  float left = 0, bottom = 0, right = 0, top = 0;
};

struct State {
  int width = 1280;
  int height = 720;
  Insets insets;
  float dpi = 96.0f;
};

State& state() { return EngineLocal<State>(); }

}  // namespace

int width() { return state().width; }
int height() { return state().height; }

Rect safeArea() {
  const State& s = state();
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  Rect area{s.insets.left, s.insets.bottom, w - s.insets.left - s.insets.right, h - s.insets.bottom - s.insets.top};
  // Cut-outs deeper than a shrunken window leave the whole screen usable rather than nothing.
  if (area.width <= 0 || area.height <= 0) return {0, 0, w, h};
  return area;
}

ScreenOrientation orientation() {
  return state().height > state().width ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
}

float dpi() { return state().dpi; }

void SetSize(int w, int h) {
  State& s = state();
  const ScreenOrientation before = orientation();
  // A minimised window reports 0 x 0; a screen is never smaller than a pixel.
  s.width = std::max(1, w);
  s.height = std::max(1, h);
  const ScreenOrientation after = orientation();
  // A phone turned a quarter to the left takes its top cut-out to the left
  // edge; turned back, the cut-outs return to where they were.
  Insets i = s.insets;
  if (before == ScreenOrientation::Portrait && after == ScreenOrientation::Landscape) {
    s.insets = {i.top, i.left, i.bottom, i.right};
  } else if (before == ScreenOrientation::Landscape && after == ScreenOrientation::Portrait) {
    s.insets = {i.bottom, i.right, i.top, i.left};
  }
}

void SetSafeArea(Rect area) {
  State& s = state();
  if (area.width <= 0 || area.height <= 0) {
    s.insets = {};
    return;
  }
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  s.insets = {std::max(0.0f, area.x), std::max(0.0f, area.y), std::max(0.0f, w - area.x - area.width),
              std::max(0.0f, h - area.y - area.height)};
}

void ScaleSafeArea(float pixelsPerUnit) {
  if (!(pixelsPerUnit > 0)) return;
  Insets& i = state().insets;
  i = {i.left * pixelsPerUnit, i.bottom * pixelsPerUnit, i.right * pixelsPerUnit, i.top * pixelsPerUnit};
}

}  // namespace cd::Screen
