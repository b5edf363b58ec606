#pragma once
// The plane parabola y = a·x² + b·x + c behind one jump arc: the arc's height
// above its chord as a function of the distance along the chord.

#include "platform/math/Vector2.h"

class Parabola2D {
 public:
  Parabola2D() = default;
  /// The parabola through three points. Two equal x values would leave the fit
  /// undefined, so the x values are then nudged apart by a few hundred-
  /// thousandths first.
  Parabola2D(float x1, float y1, float x2, float y2, float x3, float y3);

  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  /// The vertex; not a number when the parabola is a straight line (a = 0).
  cd::Vector2 E;

  float f(float x) const { return a * x * x + b * x + c; }
};
