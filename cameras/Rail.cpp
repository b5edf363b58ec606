/*
 * Gathers a subtree of scene objects into a node list and answers position and rotation queries
 * along it. Awake makes room and Start fills the list, so queries are meant to come after Start.
 * Segment queries pass CheckSegment first and then read the node objects through Node, which
 * throws for a bad index or a destroyed object.
 */
#include "cameras/Rail.h"

#include <algorithm>
#include <string>

#include "platform/core/ComponentType.h"
#include "platform/core/Errors.h"
#include "platform/math/Mathf.h"

CD_REGISTER_COMPONENT(Rail)

void Rail::Describe(cd::TypeBuilder<Rail>& t) { t.Field("nodes", &Rail::nodes).Field("isEnemy", &Rail::isEnemy); }

void Rail::Awake() {
  // Start gathers the nodes in the level's first frame: the room is made now, while it loads.
  std::size_t objects = 0;
  gameObject()->ForEachInSubtree([&](cd::GameObject*) { ++objects; }, /*includeInactive=*/true);
  // Inactive objects are counted too, so the room also covers branches switched on before Start.
  // Gathering then reallocates only if objects were added.
  nodes.reserve(objects);
}

void Rail::Start() { GatherNodes(); }

void Rail::GatherNodes() {
  nodes.clear();
  // Only active objects are visited; an inactive branch adds nothing.
  gameObject()->ForEachInSubtree([this](cd::GameObject* go) { nodes.emplace_back(go); }, false);
}

cd::GameObject& Rail::Node(int i) const {
  if (i < 0 || i >= count()) {
    throw cd::IndexOutOfRangeError(describe() + ": node " + std::to_string(i) + " is outside 0.." +
                                   std::to_string(count() - 1));
  }
  cd::GameObject* node = nodes[static_cast<std::size_t>(i)].get();
  if (!node) cd::ThrowMissingReference(describe() + ": node " + std::to_string(i) + " has been destroyed");
  return *node;
}

cd::Vector3 Rail::NodePosition(int i) const { return Node(i).position(); }

void Rail::CheckSegment(int seg) const {
  // count() is a signed int, so an empty rail gives -2 here and segment 0 is refused. With 4
  // nodes, segments 0 to 2 pass.
  if (seg < 0 || seg > count() - 2) {
    std::string valid =
        count() >= 2 ? "0.." + std::to_string(count() - 2) : std::string("none: the rail has fewer than two nodes");
    throw cd::IndexOutOfRangeError(describe() + ": segment " + std::to_string(seg) +
                                   " is outside the valid segments (" + valid + ")");
  }
}

cd::Vector3 Rail::PositionOnRail(int seg, float ration, PlayMode mode) const {
  return mode == PlayMode::Catmull ? CatmullPosition(seg, ration) : LinearPosition(seg, ration);
}

cd::Vector3 Rail::LinearPosition(int seg, float ratio) const {
  CheckSegment(seg);
  return cd::Vector3::Lerp(NodePosition(seg), NodePosition(seg + 1), ratio);
}

cd::Vector3 Rail::CatmullPosition(int seg, float ratio) const {
  CheckSegment(seg);
  // The missing outer control point at either end repeats the end node.
  const cd::Vector3 p0 = NodePosition(std::max(seg - 1, 0));
  const cd::Vector3 p1 = NodePosition(seg);
  const cd::Vector3 p2 = NodePosition(seg + 1);
  const cd::Vector3 p3 = NodePosition(std::min(seg + 2, count() - 1));
  const float t = ratio;
  const float t2 = t * t;
  const float t3 = t2 * t;
  // Gives p1 at t = 0 and p2 at t = 1. With nodes at x = 0, 10 and 20, segment 0 at ratio 0.5 has
  // p0 = p1 = 0 and yields 0.5 * (5 + 5 - 1.25) = 4.375, where the straight line gives 5.
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-1.0f * p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

cd::Quaternion Rail::Orientation(int seg, float ratio) const {
  CheckSegment(seg);
  return cd::Quaternion::Lerp(Node(seg).rotation(), Node(seg + 1).rotation(), ratio);
}
