/*
 * Keeps one fixed steering row per track face and hands out pointers into that static table.
 */
#include "runners/TrackFace.h"

const TrackFace* TrackFaceOf(StateRotation face) {
  // Rows must follow StateRotation's value order, because the enum value is the index.
  static const TrackFace kFaces[] = {
      {{1, 0, 0}, {0, 0, 1}, false, 0.0f},       // Top
      {{0, 0, -1}, {1, 0, 0}, true, 90.0f},      // Right
      {{0, 0, 1}, {-1, 0, 0}, true, -90.0f},     // Left
      {{-1, 0, 0}, {0, 0, -1}, false, -180.0f},  // Bottom
  };
  int i = static_cast<int>(face);
  return i >= 0 && i < 4 ? &kFaces[i] : nullptr;
}
