/*
 * Checks how a rail turns a segment number and a ratio into a position or rotation between two
 * neighbouring nodes, on straight lines or on a Catmull-Rom curve. The helpers build the objects,
 * and the first Step lets the rail collect them as nodes, so the tests that query a rail step
 * first. From then on the node list is fixed, but queries read the nodes' present transforms, so
 * moving or turning a node shows without another step. A segment that has no end node, or a needed
 * node that was destroyed, raises a platform exception.
 */
#include <gtest/gtest.h>

#include "cameras/Rail.h"
#include "platform/core/Errors.h"
#include "platform/core/Lifecycle.h"
#include "tests/cameras/RailWorld.h"

using namespace camera_test;

namespace {

struct CatmullCase {
  // Segment seg runs from node seg to node seg + 1, so n nodes give segments 0 to n - 2.
  int seg;
  float ratio;
  float expectedX;
};

TEST(Rail, CatmullRepeatsTheEndNodesOnAStraightRail) {
  cd::test::TestWorld world;
  Rail* rail = AddRailX(world, {0, 1, 2, 3});
  world.Step(1, 0);
  // At ratio 0.5 the curve is (-P0 + 9*P1 + 9*P2 - P3) / 16. Segment 0 has P0 = P1 = 0, P2 = 1, P3
  // = 2, giving 7/16 = 0.4375; segment 2 has 1, 2, 3, 3, giving 41/16 = 2.5625. Ratios 0 and 1
  // must hit the nodes themselves.
  const CatmullCase cases[] = {
      {0, 0.5f, 0.4375f}, {1, 0.5f, 1.5f}, {2, 0.5f, 2.5625f},  // outer points repeat nodes 0 and 3
      {0, 0.0f, 0.0f},    {0, 1.0f, 1.0f}, {2, 0.0f, 2.0f},    {2, 1.0f, 3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("seg " + std::to_string(c.seg) + " ratio " + std::to_string(c.ratio));
    ExpectNear(rail->CatmullPosition(c.seg, c.ratio), {c.expectedX, 0, 0}, 1e-5f);
    ExpectNear(rail->PositionOnRail(c.seg, c.ratio, PlayMode::Catmull), {c.expectedX, 0, 0}, 1e-5f);
  }
}

TEST(Rail, TwoNodeCatmullGivesTheMidpoint) {
  cd::test::TestWorld world;
  Rail* rail = AddRail(world, {{0, 0, 0}, {2, 4, 6}});
  world.Step(1, 0);
  // With both outer points repeated, the weights become 8/16 for each node, hence the plain
  // average.
  ExpectNear(rail->CatmullPosition(0, 0.5f), {1, 2, 3});
}

TEST(Rail, CatmullBendsThroughTheNodesOfACurve) {
  cd::test::TestWorld world;
  Rail* rail = AddRail(world, {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {3, 0, 1}});
  world.Step(1, 0);
  // An inner segment uses nodes 0..3 as control points; the first one bows
  // past its chord because its outer point repeats node 0.
  Vector3 p = rail->CatmullPosition(1, 0.5f);
  EXPECT_NEAR(p.x, 1.5f, 1e-5f);
  EXPECT_NEAR(p.z, 0.5f, 1e-5f);
  // The z values are 0, 0, 1, 0, so z = 9/16 = 0.5625.
  EXPECT_GT(rail->CatmullPosition(0, 0.5f).z, 0.5f);  // not the chord's midpoint
}

TEST(Rail, LinearClampsTheRatioWhileCatmullExtrapolates) {
  cd::test::TestWorld world;
  Rail* rail = AddRailX(world, {0, 1, 2, 3});
  world.Step(1, 0);
  ExpectNear(rail->LinearPosition(1, -0.2f), {1, 0, 0});
  ExpectNear(rail->LinearPosition(1, 1.3f), {2, 0, 0});
  ExpectNear(rail->LinearPosition(1, 0.25f), {1.25f, 0, 0});
  // Any mode other than Catmull is linear.
  ExpectNear(rail->PositionOnRail(1, 1.3f, static_cast<PlayMode>(7)), {2, 0, 0});
  // Evenly spaced control points make the inner segment x = 1 + ratio, so these come to about 0.8
  // and 2.3.
  EXPECT_LT(rail->CatmullPosition(1, -0.2f).x, 1.0f);
  EXPECT_GT(rail->CatmullPosition(1, 1.3f).x, 2.0f);
}

TEST(Rail, GathersItselfAndItsActiveDescendantsDepthFirst) {
  cd::test::TestWorld world;
  GameObject* root = world.Create("Rail", {0, 0, 0});
  GameObject* a = world.Create("A", {1, 0, 0});
  GameObject* a1 = world.Create("A1", {2, 0, 0});
  GameObject* hidden = world.Create("Hidden", {9, 9, 9});
  GameObject* b = world.Create("B", {3, 0, 0});
  a->SetParent(root);
  a1->SetParent(a);
  hidden->SetParent(root);
  b->SetParent(root);
  hidden->SetActive(false);
  Rail* rail = root->AddComponent<Rail>();
  rail->nodes = {cd::Ref<GameObject>(b)};  // a scene value is replaced
  world.Step(1, 0);
  ASSERT_EQ(rail->count(), 4);
  EXPECT_EQ(rail->nodes[0].get(), root);
  EXPECT_EQ(rail->nodes[1].get(), a);
  EXPECT_EQ(rail->nodes[2].get(), a1);
  EXPECT_EQ(rail->nodes[3].get(), b);
  // Gathered once: a child activated later does not join.
  hidden->SetActive(true);
  world.Step(1, 0);
  EXPECT_EQ(rail->count(), 4);
}

TEST(Rail, PositionsFollowTheRailObjectWhenItMoves) {
  cd::test::TestWorld world;
  GameObject* parent = world.Create("Parent");
  Rail* rail = AddRailX(world, {0, 1, 2});
  world.Step(1, 0);
  // The rail keeps its world place when parented, so the later move lifts every node by exactly 5.
  rail->gameObject()->SetParent(parent, true);
  parent->setPosition({0, 5, 0});
  ExpectNear(rail->LinearPosition(1, 0.5f), {1.5f, 5, 0});
  ExpectNear(rail->CatmullPosition(1, 1.0f), {2, 5, 0});
}

TEST(Rail, OrientationBlendsTheNodeRotations) {
  cd::test::TestWorld world;
  Rail* rail = AddRailX(world, {0, 1});
  world.Step(1, 0);
  // Turned after the nodes were gathered, so the blend must read the rotation at the time of the
  // call.
  rail->nodes[1]->setRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR(rail->Orientation(0, 0.5f).eulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(rail->Orientation(0, 2.0f).eulerAngles().y, 90.0f, 1e-3f);  // clamped
}

TEST(Rail, BadSegmentsAndDestroyedNodesAreThePlatformsErrors) {
  cd::test::TestWorld world;
  Rail* rail = AddRailX(world, {0, 1, 2});
  Rail* single = AddRailX(world, {5});
  world.Step(1, 0);
  // Three nodes allow segments 0 and 1 only; segment 2 would need a node 3.
  for (int seg : {-1, 2, 10}) {
    SCOPED_TRACE(seg);
    EXPECT_THROW(rail->LinearPosition(seg, 0.5f), cd::IndexOutOfRangeError);
    EXPECT_THROW(rail->CatmullPosition(seg, 0.5f), cd::IndexOutOfRangeError);
    EXPECT_THROW(rail->Orientation(seg, 0.5f), cd::IndexOutOfRangeError);
  }
  ASSERT_EQ(single->count(), 1);
  // A single node has no segment at all, so even ratio 0 throws instead of returning that node.
  EXPECT_THROW(single->PositionOnRail(0, 0.0f, PlayMode::Linear), cd::IndexOutOfRangeError);
  EXPECT_THROW(single->PositionOnRail(0, 0.0f, PlayMode::Catmull), cd::IndexOutOfRangeError);

  cd::Destroy(rail->nodes[2].get());
  // Destruction takes effect in the frame, so the step must come before the checks. The list keeps
  // its slot for the node, which is why the error is a missing reference and not a bad index.
  world.Step(1, 0);
  EXPECT_THROW(rail->LinearPosition(1, 0.5f), cd::MissingReferenceError);
  EXPECT_THROW(rail->CatmullPosition(0, 0.5f), cd::MissingReferenceError);  // node 2 is seg 0's P3
  // A straight segment touches only its own two nodes, so segment 0 still works without node 2.
  ExpectNear(rail->LinearPosition(0, 0.5f), {0.5f, 0, 0});
}

TEST(Rail, IsEnemyDefaultsToTrueAndIsReadFromSceneData) {
  cd::test::TestWorld world;
  world.LoadYaml(R"(
objects:
  - id: 1
    name: CameraRail
    components:
      - {type: Rail, isEnemy: false}
  - id: 2
    name: RunnerRail
    components:
      - {type: Rail}
)");
  auto rails = world.scene().FindAll<Rail>();
  ASSERT_EQ(rails.size(), 2u);
  EXPECT_FALSE(rails[0]->isEnemy);
  EXPECT_TRUE(rails[1]->isEnemy);
}

}  // namespace
