#pragma once
// How a runner is steered on each face of the track. The runner controller
// moves and clamps by it, the autopilot plans its drags by it, and the tests
// read it instead of restating it.

#include "platform/math/Vector3.h"
#include "runners/StateRotation.h"

struct TrackFace {
  /// Where a rightward drag moves the hero, in the hero's parent space.
  cd::Vector3 right;
  /// The heading the runners run along on this face, in world space.
  cd::Vector3 along;
  /// Which coordinate of the hero's local position is clamped to the lane
  /// limits and which one the look target takes from OffsetPlayer (z on the
  /// side walls, x on the top and the underside).
  bool acrossZ;
  /// The hero's yaw on this face, in degrees.
  float yaw;
};

/// The face's steering; nullptr for a face number the track does not know
/// (bad trigger data), which steers nothing.
const TrackFace* TrackFaceOf(StateRotation face);
