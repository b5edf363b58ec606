// Ray casts: the nearest hit within the length, origins inside colliders,
// triggers by the query switch, turned and moved colliders.

#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/Lifecycle.h"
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

// A ray from inside a collider leaves it out, so a capsule's inside decides
// what a ray sees: one starting beside a capsule, at the height of its core,
// must still hit it.
TEST_F(RaycastTest, CapsuleInsideIsTheRoundedCylinderOnEachAxis) {
  struct Case {
    Vector3 offset;  // from the capsule's centre, in its own axes: along is y
    bool inside;
  };
  // Radius 0.5, height 3: the core runs 1 either side of the centre.
  const Case cases[] = {
      {{0, 0, 0}, true},
      {{0.45f, 0, 0}, true},
      {{0, 0, -0.45f}, true},
      {{0, 1.0f, 0.45f}, true},
      {{0, 1.45f, 0}, true},           // in a cap
      {{0.25f, -1.25f, 0.25f}, true},  // in the other cap, off the axis
      {{0.55f, 0, 0}, false},          // beside the core, at its height
      {{0, 0.5f, -0.55f}, false},
      {{2.0f, 0, 0}, false},
      {{0, 1.55f, 0}, false},       // past a cap's tip
      {{0.4f, 1.4f, 0.4f}, false},  // by a cap's rim: inside its cylinder's box, outside the cap
      {{0, -20.0f, 0}, false},
  };
  const Vector3 centre{1, 2, 3};
  for (int axis = 0; axis < 3; ++axis) {
    GameObject* go = world.Create("Capsule" + std::to_string(axis), centre);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->setRadius(0.5f);
    capsule->setHeight(3.0f);
    capsule->setDirection(axis);
    Steps(world, 1);
    for (const Case& c : cases) {
      // The case's y goes along the capsule's axis, x and z across it.
      Vector3 local;
      local[axis] = c.offset.y;
      local[(axis + 1) % 3] = c.offset.x;
      local[(axis + 2) % 3] = c.offset.z;
      Vector3 origin = centre + local;
      // Towards the core: a ray from outside meets the surface first.
      Vector3 core = centre;
      core[axis] += std::clamp(local[axis], -1.0f, 1.0f);
      Vector3 towards = core - origin;
      if (towards.sqrMagnitude() < 1e-8f) towards = Vector3(1, 0, 0);  // at the core: any way out
      RaycastHit hit;
      bool seen = Physics::Raycast(origin, towards, hit, 50.0f);
      EXPECT_EQ(seen, !c.inside) << "axis " << axis << " offset " << c.offset.x << "," << c.offset.y << ","
                                 << c.offset.z;
    }
    Destroy(go);
    Steps(world, 1);
  }
}

// The runners' capsule stands upright on its body; a ray at its middle height
// from beside it, as another runner's wall probe is, hits it.
TEST_F(RaycastTest, RayBesideABodysCapsuleAtItsHeightHitsIt) {
  GameObject* runner = world.Create("Runner", {0, 0.5f, 11.0f});
  auto* capsule = runner->AddComponent<CapsuleCollider>();
  capsule->setCenter({0, 0.4f, 0});
  capsule->setRadius(0.2f);
  capsule->setHeight(1.6f);
  AddBody(runner, false);
  Steps(world, 1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.3f, 0.83f, 11.12f}, {-1, 0, 0}, hit, 1.0f));
  EXPECT_EQ(hit.gameObject(), runner);
  // The capsule's surface, 0.2 from its axis at z offset 0.12: x = 0.16.
  EXPECT_NEAR(hit.point.x, 0.16f, 5e-3f);  // Bullet's convex ray test is close, not exact
}

// Rays between steps see bodies where scripts put them, however far and
// however often they moved since the step (the broadphase's bounds of such a
// body are brought up to date only at the next step), whether the body or an
// object above it was moved; with a few bodies (their versions polled) and
// with many (only those under objects noted as moved are looked at, and with
// more than eight of them moved, each is screened by the ray's bounds first).
TEST_F(RaycastTest, BodiesMovedBetweenStepsAreHitWhereTheyAreNotWhereTheyWere) {
  GameObject* holder = world.Create("Holder", {0, 0, 0});
  GameObject* ball = MakeSphere(world, "Ball", {0, 0, 5}, 0.5f);
  ball->SetParent(holder, true);
  AddBody(ball, false);
  GameObject* floor = MakeBox(world, "Floor", {0, -3, 0}, {40, 1, 40});
  Steps(world, 1);
  std::vector<GameObject*> others;
  for (int crowd : {0, 12}) {
    SCOPED_TRACE(crowd);
    for (int i = 0; i < crowd; ++i) {
      others.push_back(MakeSphere(world, "Other", {100.0f + 2.0f * i, 0, 0}, 0.5f));
      AddBody(others.back(), false);
    }
    Steps(world, 1);
    const Vector3 places[] = {{8, 0, 5}, {8, 0, -6}, {-3, 0, 0.5f}, {0, 0, 5}};
    for (bool byHolder : {false, true}) {
      for (const Vector3& at : places) {
        for (GameObject* other : others) other->setPosition(other->position() + Vector3(0, 0, 0.01f));
        if (byHolder) {
          holder->setPosition(at - Vector3(0, 0, 5));  // the ball sits 5 ahead of its holder
        } else {
          ball->setPosition(at);
        }
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(at + Vector3(0, 4, 0), {0, -1, 0}, hit, 10.0f));
        EXPECT_EQ(hit.gameObject(), ball) << at.x << "," << at.z;
        EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
        // Off its centre, the ray's bounds miss the ball's origin but not its shape.
        ASSERT_TRUE(Physics::Raycast(at + Vector3(0.45f, 4, 0), {0, -1, 0}, hit, 10.0f));
        EXPECT_EQ(hit.gameObject(), ball) << "off centre, " << at.x << "," << at.z;
        // Where it was a moment ago, the ray goes down to the floor.
        ASSERT_TRUE(Physics::Raycast({0, 4, 5}, {0, -1, 0}, hit, 10.0f));
        EXPECT_EQ(hit.gameObject(), at.x == 0 && at.z == 5 ? ball : floor);
        // A ray from inside it passes through it.
        ASSERT_TRUE(Physics::Raycast(at, {0, -1, 0}, hit, 10.0f));
        EXPECT_EQ(hit.gameObject(), floor);
      }
      ball->setPosition({0, 0, 5});
      holder->setPosition({0, 0, 0});
      Steps(world, 1);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 4, 5}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.gameObject(), ball) << "and after the step";
  }
}

// A runner's capsule stands on its body's origin, not around it. Moved
// between steps, it is hit at its far end as near its origin; rays that pass
// it by (which only read where it went) leave it where the script put it for
// a mode switch and the next step as much as rays that hit it.
TEST_F(RaycastTest, ABodyMovedBetweenStepsIsHitAtItsFarEndAndStepsFromWhereItWasPut) {
  MakeBox(world, "Floor", {0, -1, 0}, {80, 1, 80});
  struct Case {
    const char* what;
    Vector3 from, direction;
    bool hits;
  } cases[] = {
      {"across its top", {-2, 2.7f, 20}, {1, 0, 0}, true},  {"down onto its top", {0, 6, 20}, {0, -1, 0}, true},
      {"across its foot", {-2, 0.2f, 20}, {1, 0, 0}, true}, {"just over its top", {-2, 3.05f, 20}, {1, 0, 0}, false},
      {"far beside it", {10, 1, 0}, {0, 0, 1}, false},
  };
  for (bool switchMode : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (switchMode ? ", then kinematic" : ""));
      GameObject* runner = world.Create("Runner", {0, 0, 0});
      auto* capsule = runner->AddComponent<CapsuleCollider>();
      capsule->setCenter({0, 1.5f, 0});
      capsule->setRadius(0.5f);
      capsule->setHeight(3.0f);
      Rigidbody* body = AddBody(runner, false);
      Steps(world, 1);
      runner->setPosition({0, 0.01f, 20});
      RaycastHit hit;
      bool found = Physics::Raycast(c.from, c.direction, hit, 4.0f) && hit.gameObject() == runner;
      EXPECT_EQ(found, c.hits);
      if (switchMode) body->setKinematic(true);
      Steps(world, 1);
      ExpectNear(runner->position(), {0, 0.01f, 20}, 1e-4f);
      // A kinematic body moved from a stale place would have been given the speed of that move.
      ExpectNear(body->velocity(), {0, 0, 0}, 1e-4f);
      // Its bounds are where it is after the step.
      ASSERT_TRUE(Physics::Raycast({0, 6, 20}, {0, -1, 0}, hit, 10.0f));
      EXPECT_EQ(hit.gameObject(), runner);
      EXPECT_NEAR(hit.distance, 2.99f, 1e-3f);
      Destroy(runner);
      Steps(world, 1);
    }
  }
}

// Whether a ray between steps came near a body the script had just turned
// (placing it in Bullet then) or passed it by (leaving that for later), what
// the body does next is the same to the bit, whatever else changes before the
// step: the mass (its turned inertia is worked out from where Bullet has it),
// the mode, the world's gravity, a new part.
TEST(RaycastBetweenStepsTest, ARayPassingAMovedBodyByChangesNothingOfWhatItDoesNext) {
  struct Case {
    const char* what;
    std::function<void(GameObject* box, Rigidbody* body)> change;
  } cases[] = {
      {"nothing", [](GameObject*, Rigidbody*) {}},
      {"its mass", [](GameObject*, Rigidbody* body) { body->setMass(3.0f); }},
      {"kinematic", [](GameObject*, Rigidbody* body) { body->setKinematic(true); }},
      {"the gravity",
       [](GameObject*, Rigidbody*) {
         Physics::setGravity({1, -20, 0});
       }},
      {"a new part",
       [](GameObject* box, Rigidbody*) {
         GameObject* fin = box->scene()->CreateObject("Fin");
         fin->SetParent(box, false);
         fin->setLocalPosition({0, 0.5f, 0.8f});
         fin->AddComponent<BoxCollider>()->setSize({0.2f, 0.5f, 0.2f});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&](bool rayNearIt) {
      TestWorld world;
      MakeBox(world, "Floor", {0, -0.5f, 0}, {20, 1, 20});
      GameObject* box = MakeBox(world, "Box", {0, 0.3f, 0}, {1, 0.5f, 2});
      Rigidbody* body = AddBody(box);
      Steps(world, 40);
      box->setEulerAngles({8, 30, 5});
      box->setPosition(box->position() + Vector3(0.5f, 0.05f, 0));
      RaycastHit hit;
      Physics::Raycast(rayNearIt ? Vector3(0.5f, 5, 0) : Vector3(9, 5, 9), {0, -1, 0}, hit, 10.0f);
      c.change(box, body);
      Steps(world, 30);
      return std::pair(box->position(), box->rotation());
    };
    const auto near = run(true);
    const auto far = run(false);
    EXPECT_EQ(near.first, far.first);
    EXPECT_EQ(near.second, far.second);
  }
}

// Rays in a row look at the bodies only when something could have moved
// them since the last one: a move of their own object, a holder they were
// put under moving, a move target, a new part. With a few bodies (polled)
// and with many (only those noted or given a move target are looked at).
TEST_F(RaycastTest, RaysInARowSeeEveryWayABodyCanMoveBetweenThem) {
  for (int crowd : {0, 12}) {
    SCOPED_TRACE(crowd);
    // Each round on its own stretch, away from the last one's bodies.
    const Vector3 o(crowd * 10.0f, 0, 0);
    for (int i = 0; i < crowd; ++i)
      AddBody(MakeSphere(world, "Other", o + Vector3(-20.0f - 2.0f * i, 0, 0), 0.5f), false);
    GameObject* ball = MakeSphere(world, "Ball", o + Vector3(0, 0, 5), 0.5f);
    Rigidbody* body = AddBody(ball, false);
    body->setKinematic(true);
    GameObject* holder = world.Create("Holder", {0, 0, 0});
    Steps(world, 1);
    auto hitsBallAt = [&](Vector3 at) {
      RaycastHit hit;
      return Physics::Raycast(o + at + Vector3(0, 4, 0), {0, -1, 0}, hit, 10.0f) && hit.gameObject() == ball;
    };
    ASSERT_TRUE(hitsBallAt({0, 0, 5}));
    ASSERT_TRUE(hitsBallAt({0, 0, 5}));  // nothing moved in between
    body->MovePosition(o + Vector3(3, 0, 5));
    EXPECT_TRUE(hitsBallAt({3, 0, 5})) << "a move target";
    EXPECT_TRUE(hitsBallAt({3, 0, 5})) << "a move target, at the next ray too";
    Steps(world, 1);
    ball->SetParent(holder, true);
    EXPECT_TRUE(hitsBallAt({3, 0, 5})) << "put under a holder";
    holder->setPosition({0, 0, 4});
    EXPECT_TRUE(hitsBallAt({3, 0, 9})) << "its holder moved";
    EXPECT_FALSE(hitsBallAt({3, 0, 5}));
    ball->SetParent(nullptr, true);
    GameObject* arm = MakeSphere(world, "Arm", o + Vector3(3, 0, 12), 0.5f);
    arm->SetParent(ball, true);
    EXPECT_TRUE([&] {
      RaycastHit hit;
      return Physics::Raycast(o + Vector3(3, 4, 12), {0, -1, 0}, hit, 10.0f) && hit.gameObject() == arm;
    }()) << "a new part";
  }
}

TEST_F(RaycastTest, TriggersAreSeenOnlyWhenQueriesHitTriggers) {
  Row();
  MakeBox(world, "Zone", {0, 0, 1.5f}, {1, 1, 1}, true);
  for (bool hitTriggers : {true, false}) {
    Physics::setQueriesHitTriggers(hitTriggers);
    // One cast may say otherwise, for itself alone.
    for (Physics::Triggers triggers :
         {Physics::Triggers::kAsSet, Physics::Triggers::kHit, Physics::Triggers::kIgnore}) {
      const bool seen = triggers == Physics::Triggers::kAsSet ? hitTriggers : triggers == Physics::Triggers::kHit;
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, triggers));
      EXPECT_EQ(hit.gameObject()->name(), seen ? "Zone" : "Box1");
      EXPECT_EQ(Physics::queriesHitTriggers(), hitTriggers);
    }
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
