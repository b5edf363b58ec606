#pragma once

#include <string>
#include <vector>

/// How a position along a Rail is interpolated between its nodes.
enum class PlayMode : int { Linear = 0, Catmull = 1 };

/// Names in value order, for scene data.
inline const std::vector<std::string>& PlayModeNames() {
  static const std::vector<std::string> names = {"Linear", "Catmull"};
  return names;
}
