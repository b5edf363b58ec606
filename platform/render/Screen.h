#pragma once
// The screen as the game sees it: size in pixels, safe area and orientation.
// The window keeps it up to date; headless runs use 1280x720 unless told.

#include "platform/math/Vector2.h"

namespace cd {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // pixels, origin bottom-left
  bool operator==(const Rect&) const = default;
};

enum class ScreenOrientation { Portrait, Landscape };

namespace Screen {
int width();
int height();
/// The whole screen unless a safe area was given (--safe-area).
Rect safeArea();
ScreenOrientation orientation();
float dpi();

/// A size whose orientation differs from the last one is a rotation: the
/// safe area's cut-outs turn with the screen (a top cut-out in portrait is on
/// the left in landscape). Other resizes keep the cut-outs' depths.
void SetSize(int width, int height);
/// The safe area inside the current size; an empty rectangle means the whole
/// screen. It is kept as the depth of the cut-outs from each edge.
void SetSafeArea(Rect area);
/// The safe area is given in the units of the size asked for (--width,
/// --height); a window on a high-density display has more pixels than that,
/// and its cut-outs are as many times deeper in pixels.
void ScaleSafeArea(float pixelsPerUnit);
}  // namespace Screen

}  // namespace cd
