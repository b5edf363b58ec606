// Custom gravity: a force of globalGravity x gravityScale every physics step,
// the built-in gravity switched off, nothing at all while switched off.

#include "runners/GravityCastom.h"

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;

// Drops a body from y 100 under GravityCastom and compares its fall with sums worked out by hand.
// MakeFaller builds the body and returns its parts; the tests then step the world, mostly in steps
// of 0.02 s, and read height or velocity. The last test leaves the Rigidbody out to see the error
// logged.
struct Faller {
  GameObject* go = nullptr;
  cd::Rigidbody* rb = nullptr;
  GravityCastom* gravity = nullptr;
};

Faller MakeFaller(cd::test::TestWorld& world, float scale, float mass = 1.0f) {
  Faller f;
  f.go = world.Create("Runner", {0, 100, 0});
  f.go->AddComponent<cd::CapsuleCollider>();
  // The Rigidbody must be there before GravityCastom is added, which takes hold of it on being
  // enabled, before any step.
  f.rb = f.go->AddComponent<cd::Rigidbody>();
  f.rb->setMass(mass);
  f.gravity = f.go->AddComponent<GravityCastom>();
  f.gravity->gravityScale = scale;
  return f;
}

/// Height lost in one second of 50 physics steps.
float DropInOneSecond(float scale, float mass = 1.0f) {
  cd::test::TestWorld world;
  Faller f = MakeFaller(world, scale, mass);
  world.Step(50, 0.02f);
  return 100.0f - f.go->position().y;
}

TEST(GravityCastomTest, FallsByScaleOverMass) {
  float one = DropInOneSecond(1.0f);
  // Fifty steps of v += a dt, y += v dt: a x dt^2 x (1 + ... + 50).
  EXPECT_NEAR(one, 9.81f * 0.02f * 0.02f * 1275.0f, 1e-3f);
  struct Case {
    float scale;
    float mass;
    float timesScaleOne;
  };
  for (Case c : {Case{5, 1, 5}, Case{5, 2, 2.5f}, Case{2, 4, 0.5f}, Case{0, 1, 0}}) {
    // The tolerance grows with the factor because the error in one is multiplied by it too.
    EXPECT_NEAR(DropInOneSecond(c.scale, c.mass), one * c.timesScaleOne, 1e-3f * (1 + c.timesScaleOne))
        << "scale " << c.scale << " mass " << c.mass;
  }
}

TEST(GravityCastomTest, SwitchesTheBuiltInGravityOffOnEveryEnable) {
  cd::test::TestWorld world;
  Faller f = MakeFaller(world, 0.0f);
  EXPECT_FALSE(f.rb->useGravity());
  EXPECT_EQ(f.gravity->m_rb.get(), f.rb);

  f.gravity->setEnabled(false);
  // Turns the built-in gravity back on while the component is off, so only a second enable can
  // clear it.
  f.rb->setUseGravity(true);
  f.gravity->setEnabled(true);
  EXPECT_FALSE(f.rb->useGravity());

  world.Step(50, 0.02f);
  EXPECT_EQ(f.go->position().y, 100.0f) << "scale 0 floats";
}

TEST(GravityCastomTest, SwitchedOffInMidAirNothingPullsTheBody) {
  cd::test::TestWorld world;
  Faller f = MakeFaller(world, 5.0f);
  world.Step(20, 0.02f);
  Vector3 falling = f.rb->velocity();
  // Twenty steps at scale 5 give about -19.6, so -5 only makes sure that a real fall is under way.
  ASSERT_LT(falling.y, -5.0f);

  f.gravity->setEnabled(false);
  world.Step(20, 0.02f);
  EXPECT_NEAR(f.rb->velocity().y, falling.y, 1e-4f) << "keeps its speed, gains none";

  f.gravity->setEnabled(true);
  world.Step(1, 0.02f);
  // One step adds 9.81 x 5 x 0.02 = 0.981 to the speed.
  EXPECT_NEAR(f.rb->velocity().y, falling.y - 9.81f * 5.0f * 0.02f, 1e-3f);
}

TEST(GravityCastomTest, NoStepsWhileTimeStands) {
  cd::test::TestWorld world;
  Faller f = MakeFaller(world, 5.0f);
  world.engine().time().timeScale = 0.0f;
  world.Step(30);
  EXPECT_EQ(f.go->position().y, 100.0f);
}

TEST(GravityCastomTest, WithoutARigidBodyTheErrorIsLoggedAndTheFrameGoesOn) {
  cd::test::TestWorld world;
  GameObject* go = world.Create("Prop");
  go->AddComponent<GravityCastom>();
  world.Step(3, 0.02f);
  EXPECT_TRUE(world.LogContains("Prop/GravityCastom"));
}

}  // namespace
