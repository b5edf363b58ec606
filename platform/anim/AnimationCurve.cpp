/*
 * Reads keyframed curves from YAML and evaluates them at a given time. Loading runs from the
 * loader registered with the asset cache through Parse, which checks the nodes and throws a
 * DataError at the first problem. Evaluation first brings a time outside the keys back into their
 * range, or holds an end value, then interpolates between the two neighbouring keys. It relies on
 * strictly increasing key times, which Parse enforces but the constructor leaves to its caller.
 */
#include "platform/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/core/DataFile.h"
#include "platform/core/Errors.h"
#include "platform/math/Mathf.h"

namespace cd {
namespace {

// ReadWrapMode accepts only the modes listed here, so a new mode needs an entry here as well as a
// name in WrapModeName.
constexpr WrapMode kWrapModes[] = {WrapMode::Clamp, WrapMode::Loop, WrapMode::PingPong};

// Reports a problem at a node of a curve file.
[[noreturn]] void Fail(const std::string& file, const DataNode& at, const std::string& field,
                       const std::string& reason) {
  // A node that is not defined has no position, so the error then names just the file and field.
  DataError::Where where{file};
  if (at.IsDefined()) {
    where.line = at.Mark().line + 1;
    where.column = at.Mark().column + 1;
  }
  where.field = field;
  throw DataError(where, reason);
}

// NaN is refused even where infinity is allowed: a NaN time would pass the ordering check in
// Parse, because comparisons with NaN are false. Only tangents may be infinite, where they mean a
// step.
float ReadNumber(const std::string& file, const DataNode& n, const std::string& field, bool allowInfinite) {
  float v = 0.0f;
  if (!n.IsScalar() || !n.AsFloat(v) || std::isnan(v) || (!allowInfinite && std::isinf(v))) {
    Fail(file, n, field,
         "expected a number, got '" + (n.IsScalar() ? std::string(n.Scalar()) : std::string("a list or map")) + "'");
  }
  return v;
}

WrapMode ReadWrapMode(const std::string& file, const DataNode& n, const std::string& field) {
  if (n.IsScalar()) {
    for (WrapMode m : kWrapModes) {
      if (n.Scalar() == WrapModeName(m)) return m;
    }
  }
  Fail(file, n, field, "expected one of Clamp, Loop, PingPong");
}

// Unknown keys are errors, so a misspelt tangent cannot silently fall back to 0.
Keyframe ReadKey(const std::string& file, const DataNode& n, std::size_t index) {
  const std::string where = "keys[" + std::to_string(index) + "]";
  if (!n.IsMap()) Fail(file, n, where, "expected a map such as {time: 0, value: 0}");
  for (const auto& kv : n) {
    const std::string key(kv.first.Scalar());
    if (key != "time" && key != "value" && key != "inTangent" && key != "outTangent") {
      Fail(file, kv.first, where, "unknown key '" + key + "' (expected time, value, inTangent, outTangent)");
    }
  }
  if (!n["time"]) Fail(file, n, where, "a key needs a time");
  if (!n["value"]) Fail(file, n, where, "a key needs a value");
  Keyframe k;
  k.time = ReadNumber(file, n["time"], where + ".time", false);
  k.value = ReadNumber(file, n["value"], where + ".value", false);
  if (n["inTangent"]) k.inTangent = ReadNumber(file, n["inTangent"], where + ".inTangent", true);
  if (n["outTangent"]) k.outTangent = ReadNumber(file, n["outTangent"], where + ".outTangent", true);
  return k;
}

std::shared_ptr<Asset> LoadCurveFile(const std::string& relativePath, const std::string& fullPath) {
  (void)relativePath;
  std::string text;
  std::string reason;
  if (!DataFile::Read(fullPath, text, reason)) throw DataError({fullPath}, "cannot read the curve file: " + reason);
  return AnimationCurve::Parse(text, fullPath);
}

// The constant exists for its initializer, which registers the loader during static
// initialization.
[[maybe_unused]] const bool kCurveLoaderRegistered = [] {
  AssetCache::RegisterLoader(typeid(AnimationCurve), "curve", "curves", &LoadCurveFile);
  return true;
}();

}  // namespace

const char* WrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::Clamp: return "Clamp";
    case WrapMode::Loop: return "Loop";
    case WrapMode::PingPong: return "PingPong";
  }
  return "Clamp";
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, WrapMode pre, WrapMode post)
    : keys_(std::move(keys)), pre_(pre), post_(post) {}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // With both tangents equal to the slope, the cubic reduces to a straight line: from (0, 0) to
  // (2, 10) the slope is 5, and time 1 gives 5. Equal times get slope 0 instead of a division by
  // zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  // Without the NaN test the key search would run off the end and return the last value.
  if (keys_.size() == 1 || std::isnan(t)) return keys_.front().value;
  if (t < keys_.front().time) {
    if (pre_ == WrapMode::Clamp) return keys_.front().value;
    return EvaluateInside(Wrap(t, pre_));
  }
  if (t > keys_.back().time) {
    if (post_ == WrapMode::Clamp) return keys_.back().value;
    return EvaluateInside(Wrap(t, post_));
  }
  return EvaluateInside(t);
}

// Evaluate calls this only with two or more keys. With keys from 0 to 2, time 5 loops to 1, and
// time 3 ping-pongs to 1.
float AnimationCurve::Wrap(float t, WrapMode mode) const {
  const float first = keys_.front().time;
  const float length = keys_.back().time - first;
  // An infinite time has no remainder to wrap, so it goes to the end it lies beyond.
  if (std::isinf(t)) return t < 0 ? first : first + length;
  if (mode == WrapMode::Loop) return first + Mathf::Repeat(t - first, length);
  return first + Mathf::PingPong(t - first, length);
}

float AnimationCurve::EvaluateInside(float t) const {
  // The first key whose time is beyond t closes the segment.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  // Reached when t is exactly the last key's time.
  if (next == keys_.end()) return keys_.back().value;
  if (next == keys_.begin()) return keys_.front().value;
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  // Returning early also keeps infinity out of the sum below, where infinity times a zero weight
  // would be NaN. The next key's value takes over at its own time.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  // Greater than zero, since the search guarantees a.time <= t < b.time.
  const float span = b.time - a.time;
  const float s = (t - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor span.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

std::shared_ptr<AnimationCurve> AnimationCurve::Parse(const std::string& text, const std::string& shownFile) {
  DataDocument doc = DataFile::ParseYaml(text, shownFile);
  const DataNode root = doc.root();
  if (!root.IsMap()) Fail(shownFile, root, "", "expected a map with 'keys:'");
  for (const auto& kv : root) {
    const std::string key(kv.first.Scalar());
    if (key != "keys" && key != "preWrapMode" && key != "postWrapMode") {
      Fail(shownFile, kv.first, "", "unknown key '" + key + "' (expected keys, preWrapMode, postWrapMode)");
    }
  }
  auto curve = std::make_shared<AnimationCurve>();
  if (root["preWrapMode"]) curve->pre_ = ReadWrapMode(shownFile, root["preWrapMode"], "preWrapMode");
  if (root["postWrapMode"]) curve->post_ = ReadWrapMode(shownFile, root["postWrapMode"], "postWrapMode");
  const DataNode keys = root["keys"];
  if (!keys || !keys.IsSequence() || keys.size() == 0) {
    // Without a keys entry there is no node to point at, so the error points at the root.
    Fail(shownFile, keys ? keys : root, "keys", "expected a list of at least one key");
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Keyframe k = ReadKey(shownFile, keys[i], i);
    // Equal times are refused too, as they would leave a segment of zero length.
    if (!curve->keys_.empty() && k.time <= curve->keys_.back().time) {
      Fail(shownFile, keys[i]["time"], "keys[" + std::to_string(i) + "].time",
           "key times must increase (the key before is at " + std::to_string(curve->keys_.back().time) + ")");
    }
    curve->keys_.push_back(k);
  }
  return curve;
}

}  // namespace cd
