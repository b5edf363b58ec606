/*
 * Vector operations built on length and dot product, with divisions guarded against zero or tiny
 * lengths.
 */
#include "platform/math/Vector3.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace cd {

float Vector3::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector3 Vector3::normalized() const {
  float m = magnitude();
  if (m < 1e-5f) return zero();
  return *this / m;
}

Vector3 Vector3::Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
  Vector3 gap = target - current;
  float dist = gap.magnitude();
  // The zero test matters when maxDistance is negative, which would otherwise divide by a dist of
  // 0.
  if (dist <= maxDistance || dist == 0.0f) return target;
  return current + gap / dist * maxDistance;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  float c = std::clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * Mathf::Rad2Deg;
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 n) {
  float sq = n.sqrMagnitude();
  if (sq < 1e-15f) return v;
  // Dividing by the squared length lets n have any length: v (1, 2, 3) and n (0, 2, 0) give 4 / 4
  // = 1, so the result is (1, 0, 3).
  return v - n * (Dot(v, n) / sq);
}

}  // namespace cd
