// A race's physics on storage kept from the load: steps, ray casts and mode
// switches reach no allocator at all, Bullet's included.

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/physics/PhysicsKit.h"
#include "tests/support/alloc/AllocationCount.h"

namespace cd::test {
namespace {

// A runner as the game has one: a capsule off its body's origin (a compound),
// running over a row of boxes it meets one by one (each a new pair, a new
// compound child algorithm and manifold), casting ahead and down every step,
// and switching to kinematic and back as a climb does.
TEST(SteadyStep, ARunnersStepsRaysAndModeSwitchesAllocateNothing) {
  TestWorld world;
  for (int i = 0; i < 60; ++i) MakeBox(world, "Tile" + std::to_string(i), {0, -0.5f, 1.0f * i}, {2, 1, 1});
  GameObject* runner = world.Create("Runner", {0, 0, 0});
  GameObject* body = world.Create("Body", {0, 0.8f, 0});  // the capsule's bottom at the runner's feet
  body->SetParent(runner, true);
  auto* capsule = body->AddComponent<CapsuleCollider>();
  capsule->setRadius(0.3f);
  capsule->setHeight(1.6f);
  Rigidbody* rb = AddBody(runner);
  rb->setFreezeRotation(true);
  Steps(world, 5);

  const long long before = HeapAllocationCount();
  int climbs = 0;
  int groundHits = 0;
  for (int step = 0; step < 400; ++step) {
    if (step % 40 == 20) {
      rb->setKinematic(true);
      ++climbs;
    }
    if (step % 40 == 30) rb->setKinematic(false);
    if (rb->isKinematic()) {
      runner->Translate({0, 0, 0.12f}, Space::World);
    } else {
      Vector3 v = rb->velocity();
      rb->setVelocity({0, v.y, 6.0f});
    }
    RaycastHit hit;
    Vector3 from = runner->position() + Vector3(0, 0.5f, 0);
    if (Physics::Raycast(from, {0, -1, 0}, hit, 2.0f)) ++groundHits;
    Physics::Raycast(from, {0, 0, 1}, hit, 1.0f);
    Steps(world, 1);
  }
  EXPECT_EQ(HeapAllocationCount() - before, 0);
  EXPECT_EQ(climbs, 10);
  EXPECT_GT(runner->position().z, 40.0f) << "ran over the new tiles";
  EXPECT_GT(groundHits, 350);
  // Mode switches keep the body in the world and colliding: it stands on the
  // tiles, neither sinks through nor floats.
  EXPECT_NEAR(runner->position().y, 0.0f, 0.05f);
}

}  // namespace
}  // namespace cd::test
