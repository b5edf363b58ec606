// One-shot timers and named per-frame updaters: when they run out, in which
// frame, what the time scale does to them, and what a scene unload does.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Time.h"
#include "platform/timers/Timers.h"
#include "tests/support/TestWorld.h"

// Runs a test's code from inside the frame: in Update, or in OnDestroy.
class TimerProbe : public cd::Component {
  CD_COMPONENT(TimerProbe)
 public:
  std::function<void()> onUpdate;
  std::function<void()> onDestroy;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void OnDestroy() override {
    if (onDestroy) onDestroy();
  }
};

CD_REGISTER_COMPONENT(TimerProbe)
void TimerProbe::Describe(cd::TypeBuilder<TimerProbe>&) {}

namespace {

using cd::test::TestWorld;
namespace Timers = cd::Timers;

long long Frame() { return cd::Time::frameCount(); }

// Starts a timer in the Update of frame `createFrame` and steps until it fired.
struct TimelineCase {
  float delay;
  float dt;
  int phases;  // timer phases it lives through, the creation frame's included
};

void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.delay << " s at " << c.dt << " s frames"; }

class TimerTimeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(TimerTimeline, RunsOutInTheFrameTheDelayIsUsedUp) {
  const TimelineCase c = GetParam();
  TestWorld world;
  constexpr long long kCreateFrame = 3;
  std::vector<long long> fired;
  auto* probe = world.Create("Probe")->AddComponent<TimerProbe>();
  probe->onUpdate = [&] {
    if (Frame() == kCreateFrame) Timers::Once(c.delay, [&] { fired.push_back(Frame()); });
  };
  const long long expected = kCreateFrame + c.phases - 1;
  world.Step(static_cast<int>(expected - 1), c.dt);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(Timers::timerCount(), c.phases > 1 ? 1 : 0);  // not yet made when it runs out at once
  world.Step(1, c.dt);
  ASSERT_EQ(fired, std::vector<long long>{expected});
  EXPECT_EQ(Timers::timerCount(), 0);
  world.Step(30, c.dt);
  EXPECT_EQ(fired.size(), 1u) << "a timer fires once";
}

INSTANTIATE_TEST_SUITE_P(Delays, TimerTimeline,
                         ::testing::Values(TimelineCase{0.25f, 1.0f / 60.0f, 15},  // the wall-top hop's start
                                           TimelineCase{0.35f, 1.0f / 60.0f, 21},  // and its end
                                           TimelineCase{0.1f, 0.02f, 5},  // summed 0.02 s frames fall short by ~2e-9 s
                                           TimelineCase{0.3f, 0.1f, 3}, TimelineCase{0.0f, 1.0f / 60.0f, 1},
                                           TimelineCase{-1.0f, 1.0f / 60.0f, 1}));

TEST(Timers, EachRequestIsAnIndependentTimer) {
  TestWorld world;
  std::vector<std::string> fired;
  auto note = [&](std::string what) {
    return [&fired, what] { fired.push_back(what + "@" + std::to_string(Frame())); };
  };
  Timers::Once(0.1f, note("long"));
  Timers::Once(0.05f, note("short"));
  Timers::Once(0.1f, note("long"));
  EXPECT_EQ(Timers::timerCount(), 3);
  world.Step(10, 0.01f);
  // Created between frames: the first reduction is frame 1's.
  EXPECT_EQ(fired, (std::vector<std::string>{"short@5", "long@10", "long@10"}));
  EXPECT_EQ(Timers::timerCount(), 0);
}

// A service whose fixed step starts a timer, as a trigger callback would,
// before anything else has used the timers.
class FixedStepStartsTimer : public cd::EngineSystem {
 public:
  std::function<void()> onStep;
  void FixedStep(float) override {
    if (onStep) onStep();
  }
};

TEST(Timers, ATimerStartedInAPhysicsStepCountsThatFramesTime) {
  TestWorld world;
  long long fired = 0;
  auto& fixed = world.engine().System<FixedStepStartsTimer>();
  fixed.onStep = [&] {
    if (Frame() == 2) Timers::Once(0.05f, [&] { fired = Frame(); });
  };
  world.Step(10, 0.02f);
  EXPECT_EQ(fired, 4);  // 0.02 s in frames 2, 3 and 4
}

TEST(Updaters, RunEveryFrameUntilTheyReturnTrue) {
  TestWorld world;
  std::vector<long long> calls;
  auto* probe = world.Create("Probe")->AddComponent<TimerProbe>();
  probe->onUpdate = [&] {
    if (Frame() != 2) return;
    Timers::StartUpdater([&] {
      calls.push_back(Frame());
      return calls.size() == 3;
    });
  };
  world.Step(8);
  EXPECT_EQ(calls, (std::vector<long long>{2, 3, 4}));
  EXPECT_EQ(Timers::updaterCount(), 0);
}

TEST(Updaters, StopRemovesTheFirstOfThatNameInCreationOrder) {
  TestWorld world;
  std::string log;
  auto tick = [&](char c) {
    return [&log, c] {
      log += c;
      return false;
    };
  };
  Timers::StartUpdater(tick('1'), "upWall");
  Timers::StartUpdater(tick('2'), "other");
  Timers::StartUpdater(tick('3'), "upWall");
  Timers::StartUpdater(tick('4'));
  world.Step();
  EXPECT_EQ(log, "1234");

  Timers::StopUpdater("upWall");
  log.clear();
  world.Step();
  EXPECT_EQ(log, "234");

  Timers::StopUpdater("absent");
  Timers::StopUpdater("UPWALL");  // names are compared exactly
  log.clear();
  world.Step();
  EXPECT_EQ(log, "234");
  EXPECT_EQ(Timers::updaterCount(), 3);

  Timers::StopUpdater("");  // the unnamed one
  Timers::StopUpdater("upWall");
  Timers::StopUpdater("upWall");  // none left: nothing happens
  log.clear();
  world.Step();
  EXPECT_EQ(log, "2");
}

TEST(Timers, TimeScaleZeroFreezesTimersButNotUpdaters) {
  TestWorld world;
  int fired = 0;
  int updates = 0;
  Timers::Once(0.1f, [&] { ++fired; });
  Timers::StartUpdater([&] {
    ++updates;
    return false;
  });
  world.Step(3, 0.02f);  // 0.06 s used
  cd::Time::setTimeScale(0.0f);
  world.Step(100, 0.02f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(updates, 103);
  cd::Time::setTimeScale(1.0f);
  world.Step(1, 0.02f);
  EXPECT_EQ(fired, 0);
  world.Step(1, 0.02f);
  EXPECT_EQ(fired, 1);
}

TEST(Timers, SceneUnloadEndsThemWithoutFiring) {
  TestWorld world("Level");
  int fired = 0;
  int updates = 0;
  Timers::Once(0.05f, [&] { ++fired; });
  Timers::StartUpdater(
      [&] {
        ++updates;
        return false;
      },
      "upWall");
  // Objects of the persistent scene get no exemption: a timer belongs to the
  // scene that was active when it was made.
  cd::GameObject* keeper = world.Create("Keeper");
  keeper->DontDestroyOnLoad();
  Timers::Once(0.05f, [&] { ++fired; });
  // Made while the old scene is torn down: it would belong to a scene that is going.
  world.Create("Dying")->AddComponent<TimerProbe>()->onDestroy = [&] { Timers::Once(0.0f, [&] { ++fired; }); };
  world.Step();
  EXPECT_EQ(updates, 1);

  world.engine().scenes().CreateEmpty("Next");
  EXPECT_EQ(Timers::timerCount(), 0);
  EXPECT_EQ(Timers::updaterCount(), 0);
  Timers::Once(0.05f, [&] { fired += 10; });  // the new scene's own timer
  world.Step(10);
  EXPECT_EQ(fired, 10);
  EXPECT_EQ(updates, 1);
}

TEST(Timers, CallbacksMayStartAndStopWhileTheListRuns) {
  TestWorld world;
  std::vector<std::string> log;
  auto at = [&](const std::string& what) { log.push_back(what + "@" + std::to_string(Frame())); };

  Timers::StartUpdater(
      [&] {
        at("victim");
        return false;
      },
      "victim");
  Timers::Once(0.0f, [&] {
    at("first");
    Timers::StopUpdater("victim");               // later in this very pass: it does not run
    Timers::Once(0.0f, [&] { at("chained"); });  // waits for the next frame's phase
    Timers::StartUpdater([&] {
      at("spawned");
      return true;
    });
  });
  Timers::StartUpdater(
      [&] {
        at("self");
        Timers::StopUpdater("self");  // stopping itself, then returning false
        return false;
      },
      "self");
  // An updater that starts another every frame does not run away.
  int breeders = 0;
  std::function<bool()> breed = [&] {
    ++breeders;
    if (breeders < 3) Timers::StartUpdater(breed);
    return true;
  };
  Timers::StartUpdater(breed);

  world.Step(4);
  EXPECT_EQ(log, (std::vector<std::string>{"first@1", "self@1", "chained@2", "spawned@2"}));
  EXPECT_EQ(breeders, 3);
  EXPECT_EQ(Timers::timerCount(), 0);
  EXPECT_EQ(Timers::updaterCount(), 0);
}

TEST(Timers, AThrowingCallbackIsLoggedAndRemovedAndTheOthersRun) {
  TestWorld world;
  int later = 0;
  int steady = 0;
  Timers::Once(0.0f, [] { throw std::runtime_error("timer went wrong"); });
  Timers::StartUpdater([]() -> bool { throw std::runtime_error("updater went wrong"); }, "bad");
  Timers::Once(0.0f, [&] { ++later; });
  Timers::StartUpdater([&] {
    ++steady;
    return false;
  });
  world.Step(3);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(steady, 3);
  EXPECT_EQ(Timers::timerCount(), 0);
  EXPECT_EQ(Timers::updaterCount(), 1);
  EXPECT_EQ(world.CountLog("timer: timer went wrong"), 1);
  EXPECT_EQ(world.CountLog("updater 'bad': updater went wrong"), 1);
}

}  // namespace
