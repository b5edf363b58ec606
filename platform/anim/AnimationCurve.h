#pragma once
// Keyframed curves that map a time to a value (easing of scripted camera
// moves, and anything else authored as a curve). Stored as YAML files under
// assets/curves/ and shared through the asset cache:
//
//   preWrapMode: Clamp          # Clamp, Loop or PingPong (default Clamp)
//   postWrapMode: Clamp
//   keys:
//     - {time: 0, value: 0, inTangent: 0, outTangent: 0}
//     - {time: 1, value: 1}     # tangents default to 0
//
// Between two keys the curve is a cubic Hermite spline through their values
// with the first key's out-tangent and the second key's in-tangent (slopes in
// value per unit of time). An infinite tangent (.inf) makes that stretch a
// step that holds the first key's value. Values are not clamped: a key above 1
// gives an overshooting ease.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

namespace cd {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

/// What a curve does before its first key (pre) and after its last (post).
enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve : public Asset {
 public:
  AnimationCurve() = default;
  /// Keys must be sorted by strictly increasing time.
  explicit AnimationCurve(std::vector<Keyframe> keys, WrapMode pre = WrapMode::Clamp, WrapMode post = WrapMode::Clamp);

  /// A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// Flat at both ends: slow start, slow finish.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  /// The value at time t. No keys: 0; one key: its value everywhere.
  float Evaluate(float t) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  WrapMode preWrapMode() const { return pre_; }
  WrapMode postWrapMode() const { return post_; }

  /// Builds a curve from YAML text. `shownFile` names the file in messages.
  /// Throws DataError with the line, column and field of the first problem.
  static std::shared_ptr<AnimationCurve> Parse(const std::string& text, const std::string& shownFile);

 private:
  float EvaluateInside(float t) const;
  float Wrap(float t, WrapMode mode) const;

  std::vector<Keyframe> keys_;
  WrapMode pre_ = WrapMode::Clamp;
  WrapMode post_ = WrapMode::Clamp;
};

/// The names the curve files use for wrap modes ("Clamp", "Loop", "PingPong").
const char* WrapModeName(WrapMode mode);

}  // namespace cd
