/*
 * Steps a Mover through small test worlds and checks which rail it takes, where a frame puts its
 * object and which segment index it then reports. The tests add rails first and the runner after
 * them, then step the world, since a rail is gathered only once a frame runs. Step takes a frame
 * count and a frame length; that length times the mover's speed is the share of the sideways gap
 * closed per frame.
 */
#include <gtest/gtest.h>

#include "cameras/Mover.h"
#include "cameras/Rail.h"
#include "runners/MoveHero.h"
#include "tests/cameras/RailWorld.h"

using namespace camera_test;

namespace {

// A runner whose own controller stands still: the MoveHero is there for its
// stateRotation only, so it is switched off before it ever starts.
struct RailRunner {
  GameObject* go = nullptr;
  MoveHero* hero = nullptr;
  Mover* mover = nullptr;
};

RailRunner AddRunner(cd::test::TestWorld& world, Vector3 at, StateRotation face = StateRotation::Top) {
  RailRunner r;
  r.go = world.Create("Opponent", at);
  r.hero = r.go->AddComponent<MoveHero>();
  r.hero->setEnabled(false);
  r.hero->stateRotation = face;
  r.mover = r.go->AddComponent<Mover>();
  return r;
}

TEST(Mover, PicksTheLastFlaggedRailOrElseTheFirst) {
  {
    cd::test::TestWorld world;
    AddRailX(world, {0, 1}, false);
    AddRailX(world, {0, 1}, true);
    Rail* last = AddRailX(world, {0, 1}, true);
    AddRailX(world, {0, 1}, false);
    RailRunner r = AddRunner(world, {});
    world.Step(1, 0);
    EXPECT_EQ(r.mover->rail.get(), last);
  }
  {
    cd::test::TestWorld world;
    Rail* first = AddRailX(world, {0, 1}, false);
    AddRailX(world, {0, 1}, false);
    RailRunner r = AddRunner(world, {});
    world.Step(1, 0);
    EXPECT_EQ(r.mover->rail.get(), first);
  }
}

struct SteerCase {
  const char* name;
  StateRotation face;
  Vector3 runner;
  Vector3 node;
  Vector3 after;  // speed 2.5 x 0.2 s: half of the gap
  int seg;
};

// Top and Bottom steer x and watch z, Right and Left steer z and watch x, and y is left alone. Top
// and Right pass a node once it is within 1, so 9.5 against 10 passes. Left and Bottom pass it
// when its coordinate is more than 1 greater, so 0 against 10 passes and 9.5 does not.
TEST(Mover, SteersOneCoordinateAndWatchesAnotherPerFace) {
  const SteerCase cases[] = {
      {"top, far", StateRotation::Top, {0, 0, 0}, {2, 5, 10}, {1, 0, 0}, 0},
      {"top, within 1", StateRotation::Top, {0, 0, 9.5f}, {2, 5, 10}, {1, 0, 9.5f}, 1},
      {"top, beyond", StateRotation::Top, {0, 0, 12}, {2, 5, 10}, {1, 0, 12}, 1},
      {"right, far", StateRotation::Right, {0, 0, 0}, {10, 5, 2}, {0, 0, 1}, 0},
      {"right, within 1", StateRotation::Right, {9.5f, 0, 0}, {10, 5, 2}, {9.5f, 0, 1}, 1},
      {"left, ahead by more than 1", StateRotation::Left, {0, 0, 0}, {10, 5, 2}, {0, 0, 1}, 1},
      {"left, within 1", StateRotation::Left, {9.5f, 0, 0}, {10, 5, 2}, {9.5f, 0, 1}, 0},
      {"left, behind by more than 1", StateRotation::Left, {11.5f, 0, 0}, {10, 5, 2}, {11.5f, 0, 1}, 0},
      {"bottom, ahead by more than 1", StateRotation::Bottom, {0, 0, 0}, {2, 5, 10}, {1, 0, 0}, 1},
      {"bottom, within 1", StateRotation::Bottom, {0, 0, 9.5f}, {2, 5, 10}, {1, 0, 9.5f}, 0},
      {"bottom, behind by more than 1", StateRotation::Bottom, {0, 0, 11.5f}, {2, 5, 10}, {1, 0, 11.5f}, 0},
  };
  for (const SteerCase& c : cases) {
    SCOPED_TRACE(c.name);
    cd::test::TestWorld world;
    // The third node, 50 further in z, shows that steering comes before the progress test: Left at
    // x 0 passes the node yet ends at z 1, halfway to 2 and not to 52.
    AddRail(world, {{0, 0, 0}, c.node, c.node + Vector3(0, 0, 50)});
    RailRunner r = AddRunner(world, c.runner, c.face);
    world.Step(1, 0.2f);
    ExpectNear(r.go->position(), c.after);
    EXPECT_EQ(r.mover->CurrentSeg(), c.seg);
  }
}

TEST(Mover, PassesOneNodePerFrameUntilTheNextIsAhead) {
  cd::test::TestWorld world;
  AddRail(world, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}, {0, 0, 6}});
  RailRunner r = AddRunner(world, {0, 0, 3.5f});
  world.Step(1, 0);  // a frame of no length still runs the progress test
  EXPECT_EQ(r.mover->CurrentSeg(), 1);
  // From z 3.5 the node at 4 is only 0.5 ahead and counts as passed, while the one at 5 is 1.5
  // ahead, so the index rests at 4.
  for (int expected : {2, 3, 4, 4, 4}) {
    world.Step(1, 1.0f / 60.0f);
    EXPECT_EQ(r.mover->CurrentSeg(), expected);
  }
}

TEST(Mover, StopsSteeringAtTheEndOfTheRail) {
  cd::test::TestWorld world;
  AddRail(world, {{0, 0, 0}, {3, 0, 1}, {3, 0, 2}});
  RailRunner r = AddRunner(world, {0, 0, 10});
  world.Step(3, 0.1f);
  EXPECT_EQ(r.mover->CurrentSeg(), 2);
  const Vector3 at = r.go->position();
  world.Step(5, 0.1f);
  // Index 2 is the last node, so nothing is left to steer towards; tolerance 0 demands that x
  // stands still, short of 3.
  ExpectNear(r.go->position(), at, 0);
}

TEST(Mover, SnapsOntoTheNodeWhenSpeedTimesFrameTimeReachesOne) {
  for (float speed : {60.0f, 500.0f}) {
    SCOPED_TRACE(speed);
    cd::test::TestWorld world;
    AddRail(world, {{0, 0, 0}, {0.3f, 0, 20}, {0.3f, 0, 40}});
    RailRunner r = AddRunner(world, {-7.77f, 1, 0});
    r.mover->speed = speed;
    world.Step(1, 1.0f / 60.0f);
    // 500 / 60 is about 8.3 and has to count as 1, or x would shoot far past 0.3.
    EXPECT_EQ(r.go->position().x, 0.3f);
    EXPECT_EQ(r.go->position().y, 1.0f);
  }
}

TEST(Mover, WithoutARunnerControllerTheStepFails) {
  cd::test::TestWorld world;
  AddRailX(world, {0, 1});
  GameObject* go = world.Create("Lonely", {0, 0, 0});
  go->AddComponent<Mover>();
  world.Step(1, 0.1f);
  EXPECT_TRUE(world.LogContains("Mover"));
  ExpectNear(go->position(), {0, 0, 0});
}

}  // namespace
