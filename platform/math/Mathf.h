#pragma once
// Scalar helpers with the game's conventions: lerps clamp their factor,
// "move towards" never overshoots, angles are in degrees.

namespace cd::Mathf {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Epsilon = 1e-6f;

float Clamp(float value, float lo, float hi);
float Clamp01(float value);
/// a + (b - a) * t with t clamped to 0..1.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
/// Moves current towards target by at most maxDelta; never passes target.
float MoveTowards(float current, float target, float maxDelta);
/// The shortest signed difference target - current, in -180..180 degrees.
float DeltaAngle(float current, float target);
/// Angle a wrapped into [0, 360).
float WrapAngle(float a);
/// |a - b| within a tolerance scaled to the larger magnitude.
bool Approximately(float a, float b);
/// Repeats t into [0, length).
float Repeat(float t, float length);
/// Bounces t back and forth in [0, length].
float PingPong(float t, float length);

}  // namespace cd::Mathf
