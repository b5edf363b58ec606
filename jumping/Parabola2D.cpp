/*
 * Fits a, b and c to three points in closed form, then takes the vertex from them.
 */
#include "jumping/Parabola2D.h"

Parabola2D::Parabola2D(float x1, float y1, float x2, float y2, float x3, float y3) {
  if ((x1 - x2) * (x1 - x3) * (x3 - x2) == 0.0f) {
    x1 += 0.00001f;
    x2 += 0.00002f;
    x3 += 0.00003f;
  }
  // For (0,0), (1,1), (2,0) denom is -2, which gives a = -1, b = 2, c = 0 and the vertex (1,1).
  const float denom = (x1 - x2) * (x1 - x3) * (x2 - x3);
  a = (x3 * (y2 - y1) + x2 * (y1 - y3) + x1 * (y3 - y2)) / denom;
  b = (x3 * x3 * (y1 - y2) + x2 * x2 * (y3 - y1) + x1 * x1 * (y2 - y3)) / denom;
  c = (x2 * x3 * (x2 - x3) * y1 + x3 * x1 * (x3 - x1) * y2 + x1 * x2 * (x1 - x2) * y3) / denom;
  E.x = b / (-2.0f * a);
  E.y = f(E.x);
}
