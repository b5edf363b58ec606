/*
 * Builds, blends and measures rotations, leaving the angle-axis, slerp, inverse and matrix
 * conversions to GLM. Arguments go in through ToGlm and results come back through FromGlm, so
 * callers see only Quaternion and Vector3. Angles are degrees at the interface and radians inside.
 * RotateTowards is built on Angle and Slerp, and eulerAngles undoes the order that Euler applies.
 */
#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/math/Mathf.h"

namespace cd {
namespace {

// GLM's constructor takes w first, while Quaternion keeps it last.
glm::quat ToGlm(Quaternion q) { return glm::quat(q.w, q.x, q.y, q.z); }
Quaternion FromGlm(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 ToGlm(Vector3 v) { return {v.x, v.y, v.z}; }

}  // namespace

Quaternion Quaternion::Euler(float pitchX, float yawY, float rollZ) {
  glm::quat qx = glm::angleAxis(pitchX * Mathf::Deg2Rad, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(yawY * Mathf::Deg2Rad, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(rollZ * Mathf::Deg2Rad, glm::vec3(0, 0, 1));
  // The rightmost factor acts first, so roll is applied before pitch and pitch before yaw.
  return FromGlm(qy * qx * qz);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  // normalized() gives exactly zero for a tiny vector, so an axis without a direction means no
  // turn.
  if (n == Vector3::zero()) return identity();
  return FromGlm(glm::angleAxis(degrees * Mathf::Deg2Rad, ToGlm(n)));
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  if (r == Vector3::zero()) {
    // Forward is parallel to up: any right vector perpendicular to it will do.
    r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::forward(), f).normalized();
    if (r == Vector3::zero()) r = Vector3::right();
  }
  Vector3 u = Vector3::Cross(f, r);
  // The columns are where +x, +y and +z end up.
  glm::mat3 m(ToGlm(r), ToGlm(u), ToGlm(f));
  return FromGlm(glm::normalize(glm::quat_cast(m)));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized();
  Vector3 b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  return FromGlm(glm::rotation(ToGlm(a), ToGlm(b)));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  // Blend towards whichever of b and -b is nearer, so the turn takes the short way.
  float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  Quaternion r{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
               a.w + (sign * b.w - a.w) * t};
  // A straight blend shortens the quaternion: halfway between rotations 90 degrees apart its
  // length is about 0.92.
  return r.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return FromGlm(glm::slerp(ToGlm(a), ToGlm(b), Mathf::Clamp01(t)));
}

Quaternion Quaternion::Inverse(Quaternion q) { return FromGlm(glm::inverse(ToGlm(q))); }

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence the absolute value.
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  // Angles below about 0.16 degrees come out as exactly 0.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  // The zero test keeps a negative maxDegrees from reaching the division with angle 0. With 90
  // degrees to go and a limit of 30, Slerp gets t = 1/3.
  if (angle <= maxDegrees || angle == 0.0f) return to;
  return Slerp(from, to, maxDegrees / angle);
}

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  Vector3 f = q * Vector3::forward();
  Vector3 r = q * Vector3::right();
  Vector3 u = q * Vector3::up();
  float pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
  float yaw;
  float roll;
  // Away from the poles, f.x and f.z share the factor cos(pitch), as do r.y and u.y, so atan2
  // cancels it.
  if (std::fabs(f.y) < 0.9999f) {
    yaw = std::atan2(f.x, f.z);
    roll = std::atan2(r.y, u.y);
  } else {
    // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
    yaw = std::atan2(-r.z, r.x);
    roll = 0.0f;
  }
  // A pitch of -30 comes back as 330.
  return {Mathf::WrapAngle(pitch * Mathf::Rad2Deg), Mathf::WrapAngle(yaw * Mathf::Rad2Deg),
          Mathf::WrapAngle(roll * Mathf::Rad2Deg)};
}

}  // namespace cd
