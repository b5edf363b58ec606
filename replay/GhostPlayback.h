#pragma once
// Where a ghost stands at a moment of race time: the recorded hero's samples
// played back at the race's own frame time, blended between two samples when
// the frame being drawn falls between them (a window's frame time is not the
// recording's).

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "replay/GhostTrack.h"

namespace cd::replay {

struct GhostFrame {
  Vector3 position;
  Quaternion rotation;
  /// Index into GhostTrack::states, or -1 (the rig's bind pose).
  int state = -1;
  float normalizedTime = 0.0f;
};

/// The ghost `raceTime` seconds after the tap: sample 0 at and before the tap,
/// sample i at i * dt, the last sample from the end of the track on. A track
/// without samples gives a default frame; a dt that is not a positive number
/// plays every sample as if it were the first.
GhostFrame SampleGhost(const GhostTrack& track, double raceTime);

}  // namespace cd::replay
