#include "platform/render/Screen.h"

#include <algorithm>

#include "platform/core/EngineLocal.h"

namespace cd::Screen {
namespace {

struct State {
  int width = 1280;
  int height = 720;
  Rect safeArea;  // empty: the whole screen
  float dpi = 96.0f;
};

State& state() { return EngineLocal<State>(); }

}  // namespace

int width() { return state().width; }
int height() { return state().height; }

Rect safeArea() {
  const State& s = state();
  if (s.safeArea.width <= 0 || s.safeArea.height <= 0) {
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  }
  return s.safeArea;
}

ScreenOrientation orientation() {
  return state().height > state().width ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
}

float dpi() { return state().dpi; }

void SetSize(int w, int h) {
  // A minimised window reports 0 x 0; a screen is never smaller than a pixel.
  state().width = std::max(1, w);
  state().height = std::max(1, h);
}

void SetSafeArea(Rect area) { state().safeArea = area; }

}  // namespace cd::Screen
