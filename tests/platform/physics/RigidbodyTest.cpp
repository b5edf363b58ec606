// Bodies under gravity and forces, scripted moves, the kinematic switch, and
// the same run giving the same positions.

#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/Lifecycle.h"
#include "platform/physics/detail/PhysicsWorld.h"
#include "tests/platform/physics/PhysicsKit.h"

namespace cd::test {
namespace {

class RigidbodyTest : public ::testing::Test {
 protected:
  // A 10 x 1 x 10 floor whose top is at y = 0.5.
  GameObject* Floor() { return MakeBox(world, "Floor", {0, 0, 0}, {10, 1, 10}); }

  TestWorld world;
};

TEST_F(RigidbodyTest, BodyDroppedOnABoxComesToRestOnItsTop) {
  Floor();
  GameObject* crate = MakeBox(world, "Crate", {0.3f, 3, -0.2f}, {1, 1, 1});
  Rigidbody* rb = AddBody(crate);

  Steps(world, 150);

  ExpectNear(crate->position(), {0.3f, 1.0f, -0.2f}, 0.02f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

TEST_F(RigidbodyTest, ScaledObjectsCollideAtTheirScaledSize) {
  GameObject* floor = Floor();
  floor->setLocalScale({1, 4, 1});  // top now at y = 2
  GameObject* ball = MakeSphere(world, "Ball", {0, 5, 0}, 0.5f);
  ball->setLocalScale({2, 2, 2});  // radius 1
  AddBody(ball)->setFreezeRotation(true);

  Steps(world, 150);

  EXPECT_NEAR(ball->position().y, 3.0f, 0.03f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByMassAndTime) {
  struct Case {
    ForceMode mode;
    float mass;
    float expectedVelocity;  // after one step with a push of 10 along x
  };
  const Case cases[] = {
      {ForceMode::Force, 2.0f, 10.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 2.0f, 10.0f * 0.02f},
      {ForceMode::Impulse, 2.0f, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 2.0f, 10.0f},
  };
  for (const Case& c : cases) {
    GameObject* go = MakeSphere(world, "Ball", {0, 10, 0}, 0.5f);
    Rigidbody* rb = AddBody(go, false, c.mass);
    Steps(world, 1);
    rb->AddForce({10, 0, 0}, c.mode);
    Steps(world, 1);
    EXPECT_NEAR(rb->velocity().x, c.expectedVelocity, 1e-4f) << static_cast<int>(c.mode);
    go->SetActive(false);
  }
}

TEST_F(RigidbodyTest, ForcesWakeASleepingBody) {
  Floor();
  GameObject* crate = MakeBox(world, "Crate", {0, 1, 0}, {1, 1, 1});
  Rigidbody* rb = AddBody(crate);
  Steps(world, 250);  // Bullet puts resting bodies to sleep after 2 s
  ASSERT_TRUE(rb->IsSleeping());

  rb->AddForce({0, 500, 0});
  Steps(world, 5);

  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_GT(crate->position().y, 1.05f);
}

// Bodies that touch make one island: they fall asleep together and wake
// together, while a body resting on its own sleeps on. Static boxes made
// before and between them put the bodies at other places in Bullet's list
// than among the bodies alone, as a level's colliders do.
TEST_F(RigidbodyTest, TouchingBodiesSleepAndWakeAsOneIsland) {
  Floor();
  for (int i = 0; i < 3; ++i) MakeBox(world, "Post", {-4.0f + i, 1, 4}, {0.5f, 1, 0.5f});
  Rigidbody* bottom = AddBody(MakeBox(world, "Bottom", {0, 1, 0}, {1, 1, 1}));
  MakeBox(world, "Post", {4, 1, 4}, {0.5f, 1, 0.5f});
  Rigidbody* top = AddBody(MakeBox(world, "Top", {0, 2, 0}, {1, 1, 1}));
  Rigidbody* alone = AddBody(MakeBox(world, "Alone", {3, 1, -3}, {1, 1, 1}));
  AddBody(MakeBox(world, "Still", {-3, 1, -3}, {1, 1, 1}))->setKinematic(true);
  Steps(world, 250);
  ASSERT_TRUE(bottom->IsSleeping());
  ASSERT_TRUE(top->IsSleeping());
  ASSERT_TRUE(alone->IsSleeping());

  bottom->AddForce({0, 0, 50});
  Steps(world, 2);

  EXPECT_FALSE(bottom->IsSleeping());
  EXPECT_FALSE(top->IsSleeping()) << "woken with the body it rests on";
  EXPECT_TRUE(alone->IsSleeping()) << "an island of its own";
}

TEST_F(RigidbodyTest, ScriptedMoveTeleportsADynamicBodyAndKeepsItsVelocity) {
  GameObject* ball = MakeSphere(world, "Ball", {0, 10, 0}, 0.5f);
  Rigidbody* rb = AddBody(ball, false);
  rb->setVelocity({0, 0, 2});
  Steps(world, 5);

  ball->setPosition({5, 20, 0});
  Steps(world, 1);

  // One step of 2 units per second from the new place: no snap back.
  ExpectNear(ball->position(), {5, 20, 0.04f}, 1e-4f);
  ExpectNear(rb->velocity(), {0, 0, 2}, 1e-4f);
}

TEST_F(RigidbodyTest, ChildColliderMovesWithItsBody) {
  Floor();
  GameObject* cart = world.Create("Cart", {0, 4, 0});
  Rigidbody* rb = AddBody(cart);
  rb->setFreezeRotation(true);
  GameObject* wheel = MakeSphere(world, "Wheel", {}, 0.5f);
  wheel->SetParent(cart, false);
  wheel->setLocalPosition({0, -1, 0});

  Steps(world, 150);

  // The wheel (radius 0.5, one unit below the cart) rests on the floor.
  EXPECT_NEAR(cart->position().y, 2.0f, 0.03f);
  EXPECT_EQ(wheel->GetComponent<SphereCollider>()->attachedRigidbody(), rb);

  wheel->setLocalPosition({0, -1.3f, 0});  // lowered inside the body: lifts the cart
  Steps(world, 100);
  EXPECT_NEAR(cart->position().y, 2.3f, 0.03f);
}

TEST_F(RigidbodyTest, KinematicSwitchStopsAndRestartsSimulation) {
  GameObject* ball = MakeSphere(world, "Ball", {0, 10, 0}, 0.5f);
  Rigidbody* rb = AddBody(ball);
  Steps(world, 10);
  float fallen = ball->position().y;
  ASSERT_LT(fallen, 10.0f);

  rb->setKinematic(true);
  Steps(world, 20);
  EXPECT_EQ(ball->position().y, fallen) << "a kinematic body ignores gravity";

  ball->Translate({0, 1, 0}, Space::World);  // moved by script, as a climb does
  Steps(world, 1);
  EXPECT_EQ(ball->position().y, fallen + 1.0f);

  rb->setKinematic(false);
  Steps(world, 10);
  EXPECT_LT(ball->position().y, fallen + 0.9f) << "falls again, from rest";
  EXPECT_LT(rb->velocity().y, -1.0f);
}

TEST_F(RigidbodyTest, KinematicBodyPushesDynamicOnes) {
  Floor();
  GameObject* pusher = MakeBox(world, "Pusher", {-3, 1, 0}, {1, 1, 1});
  AddBody(pusher)->setKinematic(true);
  GameObject* crate = MakeBox(world, "Crate", {0, 1, 0}, {1, 1, 1});
  AddBody(crate);
  Steps(world, 20);

  for (int i = 0; i < 100; ++i) {
    pusher->Translate({0.05f, 0, 0}, Space::World);  // 2.5 units per second
    Steps(world, 1);
  }

  EXPECT_GT(crate->position().x, 1.2f);
  EXPECT_GE(crate->position().x - pusher->position().x, 0.95f) << "pushed, not passed through";
}

TEST_F(RigidbodyTest, DisabledBodyLeavesItsColliderStatic) {
  GameObject* ball = MakeSphere(world, "Ball", {0, 10, 0}, 0.5f);
  Rigidbody* rb = AddBody(ball);
  rb->setEnabled(false);
  Steps(world, 20);

  EXPECT_EQ(ball->position().y, 10.0f);
  EXPECT_EQ(ball->GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
  EXPECT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 15.0f)) << "the collider is still there";
}

TEST_F(RigidbodyTest, FreezeRotationKeepsABodyUpright) {
  // A box dropped on an edge of the floor would tumble off it.
  Floor();
  GameObject* crate = MakeBox(world, "Crate", {4.9f, 3, 0}, {1, 1, 1});
  AddBody(crate)->setFreezeRotation(true);

  Steps(world, 100);

  EXPECT_EQ(crate->rotation(), Quaternion::identity());
}

// Several bodies tumbling over each other: every position bit for bit the same.
std::vector<Vector3> RunPile() {
  TestWorld world;
  MakeBox(world, "Floor", {0, 0, 0}, {10, 1, 10});
  MakeBox(world, "Ramp", {0, 1, 0}, {2, 1, 2})->setLocalEulerAngles({0, 0, 30});
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 6; ++i) {
    GameObject* go = i % 2 ? MakeSphere(world, "Ball", {0.3f * i, 3.0f + i, 0.1f * i}, 0.4f)
                           : MakeBox(world, "Crate", {-0.2f * i, 3.0f + i, 0.15f * i}, {0.7f, 0.7f, 0.7f});
    AddBody(go);
    bodies.push_back(go);
  }
  std::vector<Vector3> out;
  for (int frame = 0; frame < 200; ++frame) {
    world.Step(1, 1.0f / 60.0f);
    for (GameObject* go : bodies) out.push_back(go->position());
  }
  return out;
}

TEST(PhysicsDeterminism, SameSceneGivesIdenticalPositions) {
  std::vector<Vector3> first = RunPile();
  std::vector<Vector3> second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(Vector3)));
  EXPECT_NE(first.front(), first.back()) << "the pile did move";
}

}  // namespace
}  // namespace cd::test
