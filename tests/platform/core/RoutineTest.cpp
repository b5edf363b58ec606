// Routines: when they run, what their waits count, and how they end.

#include "platform/core/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Time.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

// Exercises routines through one component whose coroutines leave countable traces: steps counts
// how far a body got, and resumedAt holds the frame numbers in which timed waits ended. The
// fixture puts a Waiter on an object in a fresh world; each test starts routines on it, advances
// frames with world.Step, then compares those traces and the engine's count of live routines. A
// routine's body runs inside StartRoutine up to its first co_await, so the traces change before
// any frame has passed.
class Waiter : public Component {
  CD_COMPONENT(Waiter)
 public:
  int steps = 0;
  std::vector<long long> resumedAt;  // frame numbers
  RoutineHandle self;

  Routine Seconds(float s) {
    co_await WaitForSeconds(s);
    resumedAt.push_back(Time::frameCount());
  }
  // Counts once before the first wait and once after each, so n waits give n + 1 steps when it
  // runs to the end.
  Routine Frames(int n) {
    ++steps;
    for (int i = 0; i < n; ++i) {
      co_await WaitForNextFrame{};
      ++steps;
    }
  }
  Routine StopsItself(bool all) {
    // This wait lets StartRoutine return first, so the test has stored the handle in self before
    // StopRoutine reads it.
    co_await WaitForNextFrame{};
    if (all) {
      StopAllRoutines();
    } else {
      StopRoutine(self);
    }
    ++steps;  // the body goes on to its next wait, then never resumes
    co_await WaitForNextFrame{};
    ++steps;
  }
  Routine Fails() {
    // Waiting first makes the throw happen during a frame's resumption, not inside the
    // StartRoutine call.
    co_await WaitForNextFrame{};
    throw std::runtime_error("routine broke");
  }
  Routine Spawns(int count) {
    co_await WaitForNextFrame{};
    // Enough new routines to move the scheduler's storage while this one runs.
    for (int i = 0; i < count; ++i) StartRoutine(Frames(1));
    co_await WaitForNextFrame{};
    ++steps;
  }
};

CD_REGISTER_COMPONENT(Waiter)
void Waiter::Describe(TypeBuilder<Waiter>&) {}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { waiter = world.Create("W")->AddComponent<Waiter>(); }

  // Counts the live routines of the whole engine, so 0 also proves that a spawned or neighbouring
  // routine is gone.
  std::size_t Running() { return world.engine().routines().count(); }

  TestWorld world;
  Waiter* waiter = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
  waiter->StartRoutine(waiter->Frames(2));
  EXPECT_EQ(waiter->steps, 1);
  world.Step(1);
  EXPECT_EQ(waiter->steps, 2);
  // Only one wait is left by now, so five more frames add a single step.
  world.Step(5);
  EXPECT_EQ(waiter->steps, 3);
  EXPECT_EQ(Running(), 0u);
}

struct SecondsCase {
  float dt;
  float seconds;
  int frames;  // frames after the start in which it resumes
};

class WaitForSecondsTest : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(WaitForSecondsTest, ResumesInTheFrameThatReachesTheTime) {
  const SecondsCase& c = GetParam();
  // Runs one frame of the case's length before the start frame is noted.
  world.Step(1, c.dt);
  long long start = Time::frameCount();
  waiter->StartRoutine(waiter->Seconds(c.seconds));
  world.Step(c.frames - 1, c.dt);
  EXPECT_TRUE(waiter->resumedAt.empty());
  // The first of these two frames must resume it; the second shows that it resumes just once.
  world.Step(2, c.dt);
  ASSERT_EQ(waiter->resumedAt.size(), 1u);
  EXPECT_EQ(waiter->resumedAt[0] - start, c.frames);
}

// Frame counts are seconds / dt, for instance 0.5 / 0.02 = 25. Rounding matters here: 25 times the
// float 0.02f is a hair under 0.5, yet the wait must still end in frame 25, not 26.
INSTANTIATE_TEST_SUITE_P(Waits, WaitForSecondsTest,
                         ::testing::Values(SecondsCase{1.0f / 60.0f, 2.0f, 120}, SecondsCase{0.02f, 0.5f, 25},
                                           SecondsCase{0.1f, 0.3f, 3}, SecondsCase{0.25f, 1.0f, 4},
                                           // Never in the frame it was awaited, even for no time at all.
                                           SecondsCase{1.0f / 60.0f, 0.0f, 1}));

TEST_F(RoutineTest, TimeScaleZeroFreezesWaitsButNotFrames) {
  Time::setTimeScale(0);
  waiter->StartRoutine(waiter->Seconds(0.5f));
  waiter->StartRoutine(waiter->Frames(1000));
  world.Step(100);
  EXPECT_TRUE(waiter->resumedAt.empty());
  // One step at the start plus one for each of the 100 frozen frames.
  EXPECT_EQ(waiter->steps, 101);

  Time::setTimeScale(1);
  // The half second ends on the 30th unfrozen frame, so the frozen ones added nothing to it.
  world.Step(29);
  EXPECT_TRUE(waiter->resumedAt.empty());
  world.Step(1);
  EXPECT_EQ(waiter->resumedAt.size(), 1u);
}

TEST_F(RoutineTest, StopByHandle) {
  RoutineHandle h = waiter->StartRoutine(waiter->Frames(10));
  RoutineHandle other = waiter->StartRoutine(waiter->Frames(10));
  world.Step(2);
  waiter->StopRoutine(h);
  world.Step(3);
  EXPECT_EQ(waiter->steps, 2 + 2 * 2 + 3);  // two starts, two shared frames, then only the other
  EXPECT_EQ(Running(), 1u);
  waiter->StopRoutine(h);   // again: harmless
  waiter->StopRoutine({});  // the empty handle: harmless
  waiter->StopRoutine(other);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, StopFromInsideItself) {
  for (bool all : {false, true}) {
    waiter->steps = 0;
    waiter->self = waiter->StartRoutine(waiter->StopsItself(all));
    world.Step(4);
    EXPECT_EQ(waiter->steps, 1) << (all ? "StopAllRoutines" : "StopRoutine");
    EXPECT_EQ(Running(), 0u);
  }
}

TEST_F(RoutineTest, EndsWithItsComponent) {
  waiter->StartRoutine(waiter->Frames(10));
  Destroy(waiter);
  // From here on the test reads just the count, because waiter points to a destroyed component.
  world.Step(3);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, EndsWhenItsObjectIsDeactivatedButNotWhenTheComponentIsDisabled) {
  waiter->StartRoutine(waiter->Frames(10));
  waiter->setEnabled(false);
  world.Step(1);
  EXPECT_EQ(waiter->steps, 2);  // a disabled component's routines go on
  waiter->setEnabled(true);

  // Off and on again between two frames still ends it.
  waiter->gameObject()->SetActive(false);
  waiter->gameObject()->SetActive(true);
  world.Step(3);
  EXPECT_EQ(waiter->steps, 2);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, EndsWithItsScene) {
  waiter->StartRoutine(waiter->Frames(10));
  world.engine().scenes().CreateEmpty("Next");
  world.Step(2);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, AnErrorEndsTheRoutineAndIsLoggedAgainstItsComponent) {
  waiter->StartRoutine(waiter->Fails());
  waiter->StartRoutine(waiter->Frames(3));
  world.Step(4);
  EXPECT_TRUE(world.LogContains("W/Waiter.routine: routine broke"));
  // The neighbour still finishes: 1 step at its start and 3 after its waits.
  EXPECT_EQ(waiter->steps, 4);
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, RoutinesStartedWhileResumingRunToo) {
  waiter->StartRoutine(waiter->Spawns(64));
  world.Step(1);
  // Exactly 64 also shows that a new routine is not resumed again in the frame that started it.
  EXPECT_EQ(waiter->steps, 64);  // each new one ran to its first wait
  world.Step(1);
  // 64 starts, 64 resumptions and the spawner's own last step make 129.
  EXPECT_EQ(waiter->steps, 64 * 2 + 1);
  EXPECT_EQ(Running(), 0u);
}

}  // namespace
}  // namespace cd::test
