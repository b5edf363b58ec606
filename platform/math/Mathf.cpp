/*
 * Stateless float helpers; the angle and bouncing ones build on Repeat.
 */
#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace cd::Mathf {

float Clamp(float value, float lo, float hi) { return std::min(std::max(value, lo), hi); }

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float MoveTowards(float current, float target, float maxDelta) {
  // Returning target itself makes the last step land exactly.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  // floor makes negatives wrap upwards: -30 with length 360 gives 330. The clamp catches rounding.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  t = Repeat(t, length * 2.0f);
  // With length 3, t = 4 gives 3 - 1 = 2.
  return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 350 to 10, -340 repeats to 20; the reverse gives 340, then -20.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float WrapAngle(float a) {
  float w = std::fmod(a, 360.0f);
  if (w < 0.0f) w += 360.0f;
  // fmod of a tiny negative number can round up to exactly 360.
  return w >= 360.0f ? 0.0f : w;
}

bool Approximately(float a, float b) {
  // The floor of 1 keeps the tolerance at 1e-5 near zero.
  float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-5f * scale;
}

}  // namespace cd::Mathf
