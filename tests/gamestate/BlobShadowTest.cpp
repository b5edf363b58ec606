// The blob shadow: a disc (or a long prop's stretched one) on the first solid
// surface below its body, smaller the higher the body, never on a trigger
// volume, hidden without ground.

#include <gtest/gtest.h>

#include <string>

#include "gamestate/BlobShadow.h"
#include "platform/core/Lifecycle.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/Boxes.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;

TEST(BlobShadow, LiesOnTheGroundBelowItsBodyShrinkingWithHeightAndSkippingTriggers) {
  cd::test::TestWorld world;
  cd::test::AddBox(world, "Ground", "Ground", {0, -0.5f, 0}, {20, 1, 20});  // top at y 0
  cd::test::AddBox(world, "Turn", "Untagged", {0, 1, 0}, {20, 1, 20}, /*trigger=*/true);
  GameObject* body = world.Create("Runner", {1, 0, 2});
  GameObject* disc = world.Create("Shadow");
  disc->SetParent(body, false);
  disc->AddComponent<cd::MeshRenderer>()->mesh = "cylinder";
  auto* shadow = disc->AddComponent<BlobShadow>();
  shadow->radius = 0.5f;

  struct Case {
    float height;
    float radius;
  } cases[] = {{0, 0.5f}, {2, 0.375f}, {4, 0.25f}, {10, 0.5f / 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("body " + std::to_string(c.height) + " above the ground");
    body->setPosition({1, c.height, 2});
    world.Step();
    EXPECT_TRUE(disc->GetComponent<cd::MeshRenderer>()->enabled());
    EXPECT_NEAR(disc->position().x, 1, 1e-4f);
    EXPECT_NEAR(disc->position().y, 0.03f, 1e-3f) << "on the ground, through the trigger above it";
    EXPECT_NEAR(disc->position().z, 2, 1e-4f);
    EXPECT_NEAR(disc->localScale().x, 2 * c.radius, 1e-3f);
    EXPECT_NEAR(shadow->RadiusAt(c.height), c.radius, 1e-4f);
  }

  body->setPosition({1, 40, 2});  // out of reach
  world.Step();
  EXPECT_FALSE(disc->GetComponent<cd::MeshRenderer>()->enabled());
  body->setPosition({1, 0, 2});
  world.Step();
  EXPECT_TRUE(disc->GetComponent<cd::MeshRenderer>()->enabled()) << "back on the ground";
  EXPECT_TRUE(cd::Physics::queriesHitTriggers()) << "left as it was";

  // A long prop's shadow keeps its own extent, shrunk as the round one is.
  shadow->size = {3, 0.6f};
  body->setPosition({1, 2, 2});
  world.Step();
  EXPECT_NEAR(disc->localScale().x, 3 * 0.75f, 1e-3f);
  EXPECT_NEAR(disc->localScale().z, 0.6f * 0.75f, 1e-3f);
}

// A long prop's shadow sleeps once laid; a move of the prop or of anything
// above it wakes it, and a copy of a sleeping one lays its own.
TEST(BlobShadow, ALongPropsShadowStaysOnTheGroundWhileARunnerPassesUnderAndFollowsThePropWhenItMoves) {
  cd::test::TestWorld world;
  cd::test::AddBox(world, "Ground", "Ground", {0, -0.5f, 0}, {40, 1, 40});  // top at y 0
  GameObject* span = world.Create("Span");
  GameObject* rope = world.Create("Rope", {0, 2, 4});
  rope->SetParent(span);
  GameObject* disc = world.Create("RopeShadow");
  disc->AddComponent<cd::MeshRenderer>()->mesh = "cylinder";
  auto* shadow = disc->AddComponent<BlobShadow>();
  shadow->body = cd::Ref<GameObject>(rope);
  shadow->size = {3, 0.2f};
  world.Step();
  ASSERT_NEAR(disc->position().y, 0.03f, 1e-3f);
  EXPECT_FALSE(shadow->enabled()) << "laid: asleep";

  // A box as tall as a runner, right under the rope.
  cd::test::AddBox(world, "Runner", "Player", {0, 0.9f, 4}, {0.6f, 1.8f, 0.6f});
  world.Step();
  EXPECT_NEAR(disc->position().y, 0.03f, 1e-3f) << "a runner under the rope is no ground for its shadow";

  rope->setPosition({5, 2, 8});
  world.Step();
  EXPECT_NEAR(disc->position().x, 5, 1e-4f) << "the rope moved: its shadow with it";
  EXPECT_NEAR(disc->position().z, 8, 1e-4f);
  EXPECT_FALSE(shadow->enabled()) << "asleep again";

  span->setPosition({-10, 0, 0});
  world.Step();
  EXPECT_NEAR(disc->position().x, -5, 1e-4f) << "carried by the rope's parent";
  EXPECT_NEAR(disc->position().y, 0.03f, 1e-3f);

  // The span with its shadow, a metre higher: the copied disc would float a
  // metre above the ground.
  disc->SetParent(span);
  GameObject* copy = cd::Instantiate(*span, {10, 1, -10}, cd::Quaternion::identity());
  world.Step();
  GameObject* copiedDisc = copy->FindChild("RopeShadow");
  ASSERT_NE(copiedDisc, nullptr);
  EXPECT_NEAR(copiedDisc->position().x, 15, 1e-4f) << "the copy's shadow under the copy's rope";
  EXPECT_NEAR(copiedDisc->position().y, 0.03f, 1e-3f) << "on the ground";
  EXPECT_NEAR(copiedDisc->position().z, -2, 1e-4f);
  EXPECT_FALSE(copiedDisc->GetComponent<BlobShadow>()->enabled());
  EXPECT_NEAR(disc->position().x, -5, 1e-4f) << "the original stays";
}

}  // namespace
