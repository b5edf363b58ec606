// The capsule controller: blocked and sliding moves, ground contact, switched
// off, and its part in triggers and ray casts.

#include "platform/physics/CharacterController.h"

#include <gtest/gtest.h>

#include "platform/core/Lifecycle.h"
#include "platform/physics/Physics.h"
#include "tests/platform/physics/PhysicsKit.h"

namespace cd::test {
namespace {

class CharacterControllerTest : public ::testing::Test {
 protected:
  // A floor with its top at y = 0, a wall whose face is at x = 2, and a
  // controller (radius 0.5, height 2) standing on the floor at the origin.
  void SetUp() override {
    MakeBox(world, "Floor", {0, -0.5f, 0}, {20, 1, 20})->setTag("Ground");
    MakeBox(world, "Wall", {2.5f, 1, 0}, {1, 2, 20})->setTag("Vertical");
    hero = world.Create("Hero", {0, 1.05f, 0});
    controller = hero->AddComponent<CharacterController>();
  }

  TestWorld world;
  GameObject* hero = nullptr;
  CharacterController* controller = nullptr;
};

TEST_F(CharacterControllerTest, FreeMoveGoesTheWholeWay) {
  int flags = controller->Move({0.5f, 0.2f, 1.0f});
  EXPECT_EQ(flags, 0);
  ExpectNear(hero->position(), {0.5f, 1.25f, 1.0f}, 1e-4f);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallItRunsInto) {
  int flags = 0;
  for (int i = 0; i < 30; ++i) flags |= controller->Move({0.1f, 0, 0.1f});

  EXPECT_TRUE(flags & CharacterController::kCollidedSides);
  // Stopped a skin's width short of the wall, still moving along it.
  EXPECT_NEAR(hero->position().x, 1.5f - controller->skinWidth, 0.01f);
  EXPECT_NEAR(hero->position().z, 3.0f, 0.05f);
  EXPECT_NEAR(hero->position().y, 1.05f, 1e-3f);
}

TEST_F(CharacterControllerTest, WiderCapsuleStopsFurtherFromTheWall) {
  controller->radius = 1.0f;
  controller->Move({3, 0, 0});
  EXPECT_NEAR(hero->position().x, 1.0f - controller->skinWidth, 0.01f);
}

TEST_F(CharacterControllerTest, LandsOnTheGroundAndSaysSo) {
  int flags = controller->Move({0, -1.0f, 0});

  EXPECT_TRUE(flags & CharacterController::kCollidedBelow);
  EXPECT_TRUE(controller->isGrounded());
  EXPECT_NEAR(hero->position().y, 1.0f + controller->skinWidth, 0.01f);

  controller->Move({0, 0.5f, 0});
  EXPECT_FALSE(controller->isGrounded()) << "grounded is about the last move";
}

TEST_F(CharacterControllerTest, SwitchedOffItMovesNothing) {
  controller->setEnabled(false);
  EXPECT_EQ(controller->Move({5, -5, 5}), 0);
  ExpectNear(hero->position(), {0, 1.05f, 0}, 0);

  controller->setEnabled(true);
  controller->Move({1, 0, 0});
  EXPECT_NEAR(hero->position().x, 1.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, ClimbsStepsUpToItsStepOffsetAndNoHigher) {
  struct Case {
    float kerb;  // height of the kerb's top above the floor
    float stepOffset;
    bool climbs;
  };
  const Case cases[] = {
      {0.1f, 0.3f, true}, {0.25f, 0.3f, true}, {0.45f, 0.3f, false}, {0.45f, 0.5f, true}, {0.35f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kerb " << c.kerb << ", stepOffset " << c.stepOffset);
    GameObject* kerb = MakeBox(world, "Kerb", {0, c.kerb / 2, 3}, {4, c.kerb, 2});
    hero->setPosition({0, 1.05f, 0});
    controller->stepOffset = c.stepOffset;
    // Walking along +z, and a move of its own for gravity, as the wall-jump
    // controller does: settling must not slide it back off the kerb's edge.
    for (int i = 0; i < 40; ++i) {
      controller->Move({0, -0.05f, 0.1f});
      controller->Move({0, -0.3f, 0});
    }
    if (c.climbs) {
      // A low edge also rolls the capsule up by itself, at some cost in distance.
      EXPECT_GT(hero->position().z, 3.0f);
      EXPECT_NEAR(hero->position().y, c.kerb + 1.0f + controller->skinWidth, 0.01f) << "standing on the kerb";
      EXPECT_TRUE(controller->isGrounded());
    } else {
      EXPECT_NEAR(hero->position().z, 2.0f - 0.5f - controller->skinWidth, 0.03f) << "stopped at its face";
      EXPECT_NEAR(hero->position().y, 1.0f + controller->skinWidth, 0.03f);
    }
    Destroy(kerb);
    Steps(world, 1);
  }
}

TEST_F(CharacterControllerTest, AStepNeedsRoomAbove) {
  // A low beam right over a kerb: no room to rise into.
  MakeBox(world, "Kerb", {0, 0.1f, 3}, {4, 0.2f, 2});
  MakeBox(world, "Beam", {0, 2.6f, 1.5f}, {4, 1, 4});
  for (int i = 0; i < 40; ++i) controller->Move({0, -0.05f, 0.1f});
  EXPECT_LT(hero->position().z, 1.9f) << "not on the kerb";
  EXPECT_LT(hero->position().y, 1.2f);
}

TEST_F(CharacterControllerTest, CollidersIgnoredAgainstItDoNotBlockIt) {
  GameObject* post = MakeBox(world, "Post", {0, 1, 2}, {2, 2, 0.5f});
  Physics::IgnoreCollision(controller, post->GetComponent<BoxCollider>());
  for (int i = 0; i < 40; ++i) controller->Move({0, 0, 0.1f});
  EXPECT_NEAR(hero->position().z, 4.0f, 1e-3f);

  Physics::IgnoreCollision(controller, post->GetComponent<BoxCollider>(), false);
  for (int i = 0; i < 40; ++i) controller->Move({0, 0, -0.1f});
  EXPECT_NEAR(hero->position().z, 2.25f + 0.5f + controller->skinWidth, 0.01f) << "blocked again";
}

TEST_F(CharacterControllerTest, EntersTriggersAndIsSeenByRays) {
  GameObject* zone = MakeBox(world, "Zone", {0, 1, 3}, {2, 2, 1}, true);
  auto* zoneProbe = zone->AddComponent<ContactProbe>();
  auto* heroProbe = hero->AddComponent<ContactProbe>();
  for (int i = 0; i < 60; ++i) {  // through the zone at z 2.5..3.5
    controller->Move({0, 0, 0.1f});
    Steps(world, 1);
  }
  EXPECT_EQ(zoneProbe->Count("TriggerEnter:Hero"), 1);
  EXPECT_EQ(zoneProbe->Count("TriggerExit:Hero"), 1);
  EXPECT_EQ(heroProbe->Count("TriggerEnter:Zone"), 1);
  EXPECT_GE(heroProbe->Count("CollisionEnter:Floor"), 1) << "standing on the floor touches it";

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(hero->position() + Vector3(0, 5, 0), {0, -1, 0}, hit, 10.0f));
  EXPECT_EQ(hit.collider, controller);
}

}  // namespace
}  // namespace cd::test
