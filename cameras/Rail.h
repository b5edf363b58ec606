#pragma once
// A path laid out in the scene as a chain of node objects: the rail object
// itself (node 0) and its active descendants in hierarchy order. It only
// answers where a point along it is; the rail camera and the rail mover do the
// moving.
//
// Positions are the nodes' world positions read at each query, so moving or
// re-parenting the rail object moves the whole path with it. Segment `seg`
// runs from node `seg` to node `seg + 1`; valid segments are 0 .. count - 2.
// A segment outside that range raises IndexOutOfRangeError, a node destroyed
// after start raises MissingReferenceError; neither returns a position.

#include <vector>

#include "cameras/PlayMode.h"
#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class Rail : public cd::Component {
  CD_COMPONENT(Rail)
 public:
  /// Gathered on start; a scene value is replaced.
  std::vector<cd::Ref<cd::GameObject>> nodes;
  /// Marks the rail that a runner's Mover follows. Camera rails clear it.
  bool isEnemy = true;

  void Awake() override;
  void Start() override;

  /// Catmull-Rom for PlayMode::Catmull, a straight line for every other mode.
  cd::Vector3 PositionOnRail(int seg, float ration, PlayMode mode) const;
  /// The straight line between node seg and node seg + 1, ratio clamped to 0..1.
  cd::Vector3 LinearPosition(int seg, float ratio) const;
  /// Uniform Catmull-Rom through the nodes; ratio is not clamped, so values
  /// outside 0..1 extrapolate the segment's cubic. At the rail's ends the
  /// missing outer control point repeats the end node.
  cd::Vector3 CatmullPosition(int seg, float ratio) const;
  /// Normalised linear blend of the two nodes' world rotations, ratio clamped.
  cd::Quaternion Orientation(int seg, float ratio) const;

  int count() const { return static_cast<int>(nodes.size()); }
  /// World position of node i; throws like the queries above.
  cd::Vector3 NodePosition(int i) const;

  /// Collects the rail object and its active descendants into `nodes`.
  void GatherNodes();

 private:
  void CheckSegment(int seg) const;
  cd::GameObject& Node(int i) const;
};
