/*
 * Turns a clip and a playback time into the pose of one bone. Sample finds the bone's curve
 * through curveOfBone, maps the time into the clip with LocalTime, and interpolates the three key
 * lists separately. An empty list contributes no offset, no rotation or a scale of one.
 */
#include "platform/anim/AnimationClip.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace cd {
namespace {

// Keys are sorted by time (the loader checks); between two keys the value is
// a linear blend, outside them the nearest key holds.
Vector3 SampleKeys(const std::vector<BoneKey>& keys, float t, Vector3 fallback) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The checks above leave t strictly between the first and last key, so the search always stops
  // at a valid key with another before it.
  std::size_t hi = 1;
  while (hi < keys.size() && keys[hi].time < t) ++hi;
  const BoneKey& a = keys[hi - 1];
  const BoneKey& b = keys[hi];
  float span = b.time - a.time;
  float f = span > 0.0f ? (t - a.time) / span : 1.0f;
  return Vector3::LerpUnclamped(a.value, b.value, f);
}

}  // namespace

BonePose BonePose::Blend(const BonePose& a, const BonePose& b, float t) {
  t = Mathf::Clamp01(t);
  return {Vector3::Lerp(a.offset, b.offset, t), Quaternion::Lerp(a.rotation, b.rotation, t),
          Vector3::Lerp(a.scale, b.scale, t)};
}

float AnimationClip::LocalTime(double time) const {
  if (length <= 0.0f) return 0.0f;
  if (time <= 0.0) return 0.0f;
  if (!loop) return time >= length ? length : static_cast<float>(time);
  // The remainder is taken in double, before narrowing, so long playback keeps its precision. With
  // a length of 2 s, 5 s gives 1 s and exactly 2 s gives 0.
  double wrapped = std::fmod(time, static_cast<double>(length));
  return static_cast<float>(wrapped);
}

BonePose AnimationClip::Sample(int bone, double time) const {
  BonePose pose;
  if (bone < 0 || static_cast<std::size_t>(bone) >= curveOfBone.size()) return pose;
  int index = curveOfBone[static_cast<std::size_t>(bone)];
  if (index < 0) return pose;
  const BoneCurve& curve = curves[static_cast<std::size_t>(index)];
  float t = LocalTime(time);
  pose.offset = SampleKeys(curve.position, t, Vector3::zero());
  // Angles are interpolated before conversion, so turns beyond 360 degrees survive between keys.
  pose.rotation = Quaternion::Euler(SampleKeys(curve.rotation, t, Vector3::zero()));
  pose.scale = SampleKeys(curve.scale, t, Vector3::one());
  return pose;
}

}  // namespace cd
