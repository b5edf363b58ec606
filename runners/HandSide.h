#pragma once

#include <string>
#include <vector>

/// Which hand a `Hand` marker sits on.
enum class HandSide : int { Left = 0, Right = 1 };

/// Names in value order, for scene data.
inline const std::vector<std::string>& HandSideNames() {
  static const std::vector<std::string> names = {"Left", "Right"};
  return names;
}
