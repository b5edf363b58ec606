#pragma once
// What a recorded race keeps of the hero so that a ghost can run it again
// without a second simulation: one sample a race frame, from the tap to the
// finish. Plain data, reserved up front, so recording a frame never allocates.

#include <string>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace cd::replay {

struct GhostSample {
  Vector3 position;
  Quaternion rotation;
  /// Index into GhostTrack::states of the state the hero's animator played; -1 for none.
  int state = -1;
  float normalizedTime = 0.0f;
};

struct GhostTrack {
  /// The race's frame time: sample i shows the hero i * dt seconds after the tap.
  float dt = 1.0f / 60.0f;
  /// Animator state names, each once, in the order the race first played them.
  std::vector<std::string> states;
  std::vector<GhostSample> samples;
};

}  // namespace cd::replay
