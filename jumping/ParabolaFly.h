#pragma once
// A flight path of parabolic arcs through the point objects under a root.
// Points are taken in the text order of their names (so "10" comes before
// "2"); arc i runs through points 2i, 2i+1, 2i+2, so the count must be odd.
// Each arc takes its length ÷ speed seconds.

#include <string>
#include <utility>
#include <vector>

#include "jumping/Parabola3D.h"
#include "platform/core/Errors.h"
#include "platform/core/Object.h"
#include "platform/math/Vector3.h"

namespace cd {
class GameObject;
}

/// Raised when a path is built from an even number of points.
class ParabolaPointsError : public cd::EngineError {
 public:
  ParabolaPointsError() : cd::EngineError("ParabolaRoot needs odd number of points") {}
};

class ParabolaFly {
 public:
  /// Collects the active objects below root (the root itself excluded) and
  /// sorts them by name; throws ParabolaPointsError on an even count.
  explicit ParabolaFly(cd::GameObject& root);
  /// An empty path (no points, no arcs), for Reserve and Build.
  ParabolaFly() = default;

  /// Builds the path again from root, as the constructor does, in the storage
  /// this path already has; on an even count it throws and keeps the old path.
  void Build(cd::GameObject& root);
  /// Room for a path of this many points, so that Build needs no allocation.
  void Reserve(size_t points);

  /// Re-fits every arc from the points' current world positions; a speed of
  /// 0 or less counts as 1. The path keeps these positions until the next call.
  void RefreshTransforms(float speed);

  /// The arc index and the time within that arc; time past the end stays on
  /// the last arc. -1 for a path without arcs.
  std::pair<int, float> GetParabolaIndexAtTime(float time) const;
  /// The path position at a flight time; the last arc extrapolates past its end.
  cd::Vector3 GetPositionAtTime(float time) const;

  std::vector<cd::Ref<cd::GameObject>> Points;
  std::vector<Parabola3D> parabolas;
  std::vector<float> partDuration;
  float completeDuration = 0.0f;

  /// The text order the points are sorted by: letters compare without case
  /// first, then lower case before upper case.
  static bool NameLess(const std::string& a, const std::string& b);

 private:
  std::vector<cd::GameObject*> found_;  // Build's scratch list, kept for its storage
};
