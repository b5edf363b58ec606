#pragma once

#include <string>
#include <vector>

/// The face of the track a runner is on.
enum class StateRotation : int { Top = 0, Right = 1, Left = 2, Bottom = 3 };

/// Names in value order, for scene data.
inline const std::vector<std::string>& StateRotationNames() {
  static const std::vector<std::string> names = {"Top", "Right", "Left", "Bottom"};
  return names;
}
