#pragma once
// A clip poses a rig: keyframed local rotations, position offsets and scale
// factors per bone, relative to the pose the bones had when the animator
// bound them, plus events at set times that call public operations of the
// animated object's components. Clips live inside animator controller files.

#include <string>
#include <vector>

#include "platform/core/MethodArg.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace cd {

struct BoneKey {
  float time = 0.0f;  // seconds from the start of the clip
  Vector3 value;
};

/// The stretch of a rotation curve between two neighbouring keys, in the form
/// a frame samples it. Euler keys blend per component, so where only one angle
/// moves the stretch is a turn about one axis between two fixed rotations,
/// before * AngleAxis(angle) * after, which expands to
/// cos(angle / 2) * cosPart + sin(angle / 2) * sinPart: one sine and cosine
/// instead of three of each, and whole turns (0 to 360) still turn.
struct RotationSpan {
  enum class Form : unsigned char {
    Fixed,  // both keys alike: cosPart is the rotation
    Turn,   // one angle moves from `from` to `to` degrees
    Euler,  // several angles move: blended and converted as written
  };
  Form form = Form::Euler;
  float from = 0.0f;
  float to = 0.0f;
  Quaternion cosPart;
  Quaternion sinPart;
};

/// The keys of one bone. Rotation keys are Euler degrees and are blended per
/// component, so that keys 0, 360, 720 make two whole turns.
struct BoneCurve {
  int bone = -1;  // index into the controller's bone names
  std::vector<BoneKey> rotation;
  std::vector<BoneKey> position;  // offset from the bind position, parent space
  std::vector<BoneKey> scale;     // factor on the bind scale

  /// Filled by Prepare() from the rotation keys: the rotations held before
  /// the first key and from the last one on, and a span per pair of keys.
  Quaternion firstRotation;
  Quaternion lastRotation;
  std::vector<RotationSpan> rotationSpans;

  /// Converts the rotation keys once, for Sample; call it after changing them.
  void Prepare();
};

/// A bone's pose relative to its bind pose.
struct BonePose {
  Vector3 offset;
  Quaternion rotation;
  Vector3 scale = Vector3::one();

  /// Normalised linear blend, factor clamped to 0..1.
  static BonePose Blend(const BonePose& a, const BonePose& b, float t);
};
// Floats only, no padding: the animator compares poses byte for byte.
static_assert(sizeof(BonePose) == 10 * sizeof(float));

struct AnimationEvent {
  float time = 0.0f;
  std::string function;
  MethodArg argument;  // none, bool, int, float or text
};

class AnimationClip {
 public:
  std::string name;
  float length = 0.0f;  // seconds, > 0
  bool loop = false;
  std::vector<BoneCurve> curves;
  /// Curve index for each bone of the controller, -1 where this clip has none.
  std::vector<int> curveOfBone;
  std::vector<AnimationEvent> events;  // sorted by time

  /// The pose of a bone `time` seconds after the clip started: wrapped for a
  /// looping clip, held at the last frame otherwise. A bone the clip does not
  /// animate is at its bind pose.
  BonePose Sample(int bone, double time) const;
  /// The same for a time already within one pass (LocalTime), so that a rig
  /// wraps the time once for all of its bones.
  BonePose SampleLocal(int bone, float localTime) const;
  /// Prepares every curve (the controller's loader does this).
  void Prepare();
  /// Time within one pass of the clip.
  float LocalTime(double time) const;
};

}  // namespace cd
