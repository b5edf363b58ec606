/*
 * Computes 2D length, distance and a blend that treats a t of 1.5 as 1.
 */
#include "platform/math/Vector2.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace cd {

float Vector2::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  t = Mathf::Clamp01(t);
  return a + (b - a) * t;
}

float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }

}  // namespace cd
