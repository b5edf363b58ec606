// Ray casts: the nearest hit within the length, origins inside colliders,
// triggers by the query switch, turned and moved colliders.

#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/physics/PhysicsKit.h"

namespace cd::test {
namespace {

class RaycastTest : public ::testing::Test {
 protected:
  // Unit boxes on the z axis at z = 3, 6 and 9, tagged by their distance.
  void Row() {
    for (int i = 1; i <= 3; ++i) {
      GameObject* go = MakeBox(world, "Box" + std::to_string(i), {0, 0, 3.0f * i}, {1, 1, 1});
      go->setTag(i == 1 ? "Vertical" : "Ground");
    }
  }

  void TearDown() override { Physics::setQueriesHitTriggers(true); }

  TestWorld world;
};

TEST_F(RaycastTest, NearestHitWinsWithPointNormalDistanceAndTag) {
  Row();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f));
  EXPECT_EQ(hit.gameObject()->name(), "Box1");
  EXPECT_TRUE(hit.gameObject()->CompareTag("Vertical"));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  ExpectNear(hit.point, {0, 0, 2.5f}, 1e-3f);
  ExpectNear(hit.normal, {0, 0, -1}, 1e-3f);
}

TEST_F(RaycastTest, MaximumLengthAndDirection) {
  Row();
  struct Case {
    Vector3 origin;
    Vector3 direction;
    float length;
    const char* expected;  // nullptr: no hit
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 2.4f, nullptr},     // stops short of the first face
      {{0, 0, 0}, {0, 0, 1}, 2.6f, "Box1"},      // just reaches it
      {{0, 0, 0}, {0, 0, 7}, 2.6f, "Box1"},      // the direction's length does not matter
      {{0, 0, 0}, {0, 0, -1}, 100.0f, nullptr},  // behind the origin
      {{0, 0, 0}, {0, 0, 0}, 100.0f, nullptr},   // no direction
      {{0, 0, 0}, {0, 0, 1}, 0.0f, nullptr},     // no length
      {{0, 2, 0}, {0, 0, 1}, 100.0f, nullptr},   // passes above the row
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool found = Physics::Raycast(c.origin, c.direction, hit, c.length);
    EXPECT_EQ(found, c.expected != nullptr) << c.length;
    EXPECT_EQ(Physics::Raycast(c.origin, c.direction, c.length), found);
    if (found && c.expected) {
      EXPECT_EQ(hit.gameObject()->name(), c.expected);
    }
  }
}

TEST_F(RaycastTest, ColliderContainingTheOriginIsNotReported) {
  Row();
  RaycastHit hit;
  // From inside Box1: the first hit is Box2's near face.
  ASSERT_TRUE(Physics::Raycast({0, 0, 3.2f}, {0, 0, 1}, hit, 100.0f));
  EXPECT_EQ(hit.gameObject()->name(), "Box2");
  EXPECT_NEAR(hit.distance, 2.3f, 1e-3f);

  // A runner casting from inside its own capsule sees the wall, not itself.
  GameObject* runner = world.Create("Runner", {0, 0, 0});
  runner->AddComponent<CapsuleCollider>();
  AddBody(runner, false);
  Steps(world, 1);
  ASSERT_TRUE(Physics::Raycast({0, 0.2f, 0}, {0, 0, 1}, hit, 3.0f));
  EXPECT_EQ(hit.gameObject()->name(), "Box1");

  // Only the part holding the origin is passed over: another part of the same
  // body ahead of it is hit.
  GameObject* bumper = world.Create("Bumper", {0, 0, 1.5f});
  bumper->SetParent(runner, true);
  bumper->AddComponent<BoxCollider>();
  Steps(world, 1);
  ASSERT_TRUE(Physics::Raycast({0, 0.2f, 0}, {0, 0, 1}, hit, 3.0f));
  EXPECT_EQ(hit.gameObject()->name(), "Bumper");
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
}

TEST_F(RaycastTest, TriggersAreSeenOnlyWhenQueriesHitTriggers) {
  Row();
  MakeBox(world, "Zone", {0, 0, 1.5f}, {1, 1, 1}, true);
  for (bool hitTriggers : {true, false}) {
    Physics::setQueriesHitTriggers(hitTriggers);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f));
    EXPECT_EQ(hit.gameObject()->name(), hitTriggers ? "Zone" : "Box1");
  }
}

TEST_F(RaycastTest, TurnedScaledAndMovedCollidersAreHitWhereTheyAre) {
  // A flat slab turned 90 degrees about x stands up as a wall facing -z.
  GameObject* slab = MakeBox(world, "Slab", {0, 0, 5}, {2, 2, 0.2f});
  slab->setLocalEulerAngles({90, 0, 0});
  Steps(world, 1);  // colliders without a body follow their objects at each step
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10.0f));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);

  slab->setLocalScale({1, 2, 1});  // its local y lies along world z: 4 deep now
  Steps(world, 1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10.0f));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);

  // A body moved by a script is seen at its new place before the next step.
  GameObject* ball = MakeSphere(world, "Ball", {0, 0, 2}, 0.5f);
  AddBody(ball, false);
  Steps(world, 1);
  ball->setPosition({0, 0, 1});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10.0f));
  EXPECT_EQ(hit.gameObject(), ball);
  EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
}

}  // namespace
}  // namespace cd::test
