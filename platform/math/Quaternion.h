#pragma once

#include <cmath>

#include "platform/math/Vector3.h"

namespace cd {

/// A rotation. Euler angles are in degrees and apply z, then x, then y, so a
/// positive yaw (y) turns +z towards +x and a positive pitch (x) tips +z down.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(float pitchX, float yawY, float rollZ);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  /// The rotation whose +z is forward and whose +y is as close to up as the
  /// forward allows. A zero forward gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  /// Normalised linear blend with t clamped to 0..1 (the shorter way round).
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion Inverse(Quaternion q);
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  /// Angle between two rotations, in degrees (0..180).
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);

  /// Euler angles (z, x, y order) with each component in [0, 360).
  Vector3 eulerAngles() const;
  // The products and normalized() are inline: posing a rig turns every bone
  // each frame. The arithmetic is the usual quaternion algebra, term by term
  // in one fixed order, so that every build rounds alike.
  Quaternion normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
  }

  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  /// v turned: v + 2 (w (u x v) + u x (u x v)), u the vector part.
  Vector3 operator*(Vector3 v) const {
    const Vector3 u{x, y, z};
    const Vector3 uv{u.y * v.z - v.y * u.z, u.z * v.x - v.z * u.x, u.x * v.y - v.x * u.y};
    const Vector3 uuv{u.y * uv.z - uv.y * u.z, u.z * uv.x - uv.z * u.x, u.x * uv.y - uv.x * u.y};
    return v + ((uv * w) + uuv) * 2.0f;
  }
  constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace cd
