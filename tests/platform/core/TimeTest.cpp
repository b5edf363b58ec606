// Game time, the time scale and the fixed steps.

#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/ComponentType.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

// A component records what the clock shows it in each callback, and the tests step a world with
// chosen frame lengths and time scales. They then compare the number of fixed steps, the recorded
// deltas and the running totals with values worked out by hand.
class Clock : public Component {
  CD_COMPONENT(Clock)
 public:
  int fixedSteps = 0;
  std::vector<float> fixedDeltas;
  std::vector<float> frameDeltas;
  void FixedUpdate() override {
    ++fixedSteps;
    fixedDeltas.push_back(Time::deltaTime());
  }
  void Update() override { frameDeltas.push_back(Time::deltaTime()); }
};

CD_REGISTER_COMPONENT(Clock)
void Clock::Describe(TypeBuilder<Clock>&) {}

struct StepCase {
  float dt;
  float scale;
  int frames;
  // Steps expected over all the measured frames together, not per frame.
  int fixedSteps;
};

class FixedStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedStepTest, StepsEveryFiftiethOfASecondOfScaledTime) {
  const StepCase& c = GetParam();
  TestWorld world;
  auto* clock = world.Create("Clock")->AddComponent<Clock>();
  world.Step(1, c.dt);  // Start; fixed steps only reach started components
  // Drops whatever the warm-up frame counted, so only the frames after the scale change are
  // measured.
  clock->fixedSteps = 0;
  Time::setTimeScale(c.scale);
  world.Step(c.frames, c.dt);
  EXPECT_EQ(clock->fixedSteps, c.fixedSteps);
}

// The expected count is frames * dt * scale / 0.02. For example, 60 frames of 1/60 s make 1 s and
// 50 steps, 3 frames of 0.1 s make 15, and 10 frames of 0.02 s at half speed make 5.
INSTANTIATE_TEST_SUITE_P(Steps, FixedStepTest,
                         ::testing::Values(StepCase{0.02f, 1, 10, 10}, StepCase{1.0f / 60.0f, 1, 60, 50},
                                           StepCase{0.1f, 1, 3, 15}, StepCase{0.02f, 0.5f, 10, 5},
                                           StepCase{0.02f, 0, 50, 0}, StepCase{1.0f / 60.0f, 0, 50, 0}));

TEST(TimeTest, FrameTimeIsScaledAndFixedUpdateSeesTheFixedStep) {
  TestWorld world;
  auto* clock = world.Create("Clock")->AddComponent<Clock>();
  Time::setTimeScale(0.5f);
  // Ten frames of 0.1 s are 1 s of real time, and at scale 0.5 they are 0.5 s of game time.
  world.Step(10, 0.1f);
  ASSERT_FALSE(clock->fixedDeltas.empty());
  for (float d : clock->fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
  for (float d : clock->frameDeltas) EXPECT_FLOAT_EQ(d, 0.05f);
  EXPECT_NEAR(Time::time(), 0.5f, 1e-5f);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  EXPECT_EQ(Time::frameCount(), 10);
}

TEST(TimeTest, NegativeTimeScaleBecomesZeroWithAWarning) {
  TestWorld world;
  Time::setTimeScale(-2);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(world.logTypes(), std::vector<LogType>{LogType::Warning});
  // NaN fails every ordered comparison, so a plain test for less than zero would let it through.
  Time::setTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

}  // namespace
}  // namespace cd::test
