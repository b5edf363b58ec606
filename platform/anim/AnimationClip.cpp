#include "platform/anim/AnimationClip.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace cd {
namespace {

// For t strictly inside sorted keys: the index of the key that opens its
// stretch, and how far along the stretch t lies.
std::size_t StretchOf(const std::vector<BoneKey>& keys, float t, float& along) {
  std::size_t hi = 1;
  while (hi < keys.size() && keys[hi].time < t) ++hi;
  const BoneKey& a = keys[hi - 1];
  const BoneKey& b = keys[hi];
  float span = b.time - a.time;
  along = span > 0.0f ? (t - a.time) / span : 1.0f;
  return hi - 1;
}

// Keys are sorted by time (the loader checks); between two keys the value is
// a linear blend, outside them the nearest key holds. Not empty.
[[gnu::noinline]] Vector3 SampleFilledKeys(const std::vector<BoneKey>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  float f = 0.0f;
  std::size_t i = StretchOf(keys, t, f);
  return Vector3::LerpUnclamped(keys[i].value, keys[i + 1].value, f);
}

// Most bones of a rig only turn: their position and scale curves are empty,
// which is told here without a call.
inline Vector3 SampleKeys(const std::vector<BoneKey>& keys, float t, Vector3 fallback) {
  return keys.empty() ? fallback : SampleFilledKeys(keys, t);
}

Quaternion Scaled(Quaternion q, float k) { return {q.x * k, q.y * k, q.z * k, q.w * k}; }

Quaternion Sum(Quaternion a, Quaternion b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// The Euler rotation z, then x, then y, with the one moving angle taken out:
// before * AngleAxis(angle) * after.
RotationSpan TurnSpan(Vector3 a, Vector3 b) {
  RotationSpan span;
  span.form = RotationSpan::Form::Turn;
  Quaternion before;
  Quaternion after;
  Quaternion axis;  // the axis as a quaternion with no real part
  if (a.x != b.x) {
    span.from = a.x;
    span.to = b.x;
    before = Quaternion::Euler(0, a.y, 0);
    after = Quaternion::Euler(0, 0, a.z);
    axis = {1, 0, 0, 0};
  } else if (a.y != b.y) {
    span.from = a.y;
    span.to = b.y;
    after = Quaternion::Euler(a.x, 0, a.z);
    axis = {0, 1, 0, 0};
  } else {
    span.from = a.z;
    span.to = b.z;
    before = Quaternion::Euler(a.x, a.y, 0);
    axis = {0, 0, 1, 0};
  }
  span.cosPart = before * after;
  span.sinPart = before * axis * after;
  return span;
}

RotationSpan SpanBetween(Vector3 a, Vector3 b) {
  int moving = (a.x != b.x) + (a.y != b.y) + (a.z != b.z);
  if (moving == 1) return TurnSpan(a, b);
  RotationSpan span;
  if (moving == 0) {
    span.form = RotationSpan::Form::Fixed;
    span.cosPart = Quaternion::Euler(a);
  }
  return span;
}

Quaternion SampleRotation(const BoneCurve& curve, float t) {
  const std::vector<BoneKey>& keys = curve.rotation;
  if (keys.empty()) return Quaternion::identity();
  if (curve.rotationSpans.size() + 1 != keys.size()) {
    // Never prepared (a clip built in code): right, if slow.
    return Quaternion::Euler(SampleKeys(keys, t, Vector3::zero()));
  }
  if (t <= keys.front().time) return curve.firstRotation;
  if (t >= keys.back().time) return curve.lastRotation;
  float f = 0.0f;
  std::size_t i = StretchOf(keys, t, f);
  const RotationSpan& span = curve.rotationSpans[i];
  switch (span.form) {
    case RotationSpan::Form::Fixed: return span.cosPart;
    case RotationSpan::Form::Turn: {
      // The angle as the per-component blend has it, halved as AngleAxis halves it.
      float half = (span.from + (span.to - span.from) * f) * Mathf::Deg2Rad * 0.5f;
      return Sum(Scaled(span.cosPart, std::cos(half)), Scaled(span.sinPart, std::sin(half)));
    }
    case RotationSpan::Form::Euler: break;
  }
  return Quaternion::Euler(Vector3::LerpUnclamped(keys[i].value, keys[i + 1].value, f));
}

}  // namespace

void BoneCurve::Prepare() {
  rotationSpans.clear();
  if (rotation.empty()) return;
  firstRotation = Quaternion::Euler(rotation.front().value);
  lastRotation = Quaternion::Euler(rotation.back().value);
  rotationSpans.reserve(rotation.size() - 1);
  for (std::size_t i = 0; i + 1 < rotation.size(); ++i) {
    rotationSpans.push_back(SpanBetween(rotation[i].value, rotation[i + 1].value));
  }
}

void AnimationClip::Prepare() {
  for (BoneCurve& curve : curves) curve.Prepare();
}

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

BonePose AnimationClip::Sample(int bone, double time) const { return SampleLocal(bone, LocalTime(time)); }

BonePose AnimationClip::SampleLocal(int bone, float t) const {
  BonePose pose;
  if (bone < 0 || static_cast<std::size_t>(bone) >= curveOfBone.size()) return pose;
  int index = curveOfBone[static_cast<std::size_t>(bone)];
  if (index < 0) return pose;
  const BoneCurve& curve = curves[static_cast<std::size_t>(index)];
  pose.offset = SampleKeys(curve.position, t, Vector3::zero());
  pose.rotation = SampleRotation(curve, t);
  pose.scale = SampleKeys(curve.scale, t, Vector3::one());
  return pose;
}

}  // namespace cd
