// Engine services: one per class and engine, found again by class, and gone
// from the lookup before they are destroyed, newest first. Each component
// reaches the engine it runs in, and the static facades the engine of their
// thread.

#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

class Older;
class Newer;

// Each notes, as it goes, which of the two services the engine still gives.
template <class Self>
class Noting : public EngineSystem {
 public:
  ~Noting() override {
    Engine& e = Engine::Get();
    Seen().push_back(std::string(Self::kName) + " sees older " + (e.FindSystem<Older>() ? "yes" : "no") + ", newer " +
                     (e.FindSystem<Newer>() ? "yes" : "no"));
  }
};
class Older : public Noting<Older> {
 public:
  static constexpr const char* kName = "older";
};
class Newer : public Noting<Newer> {
 public:
  static constexpr const char* kName = "newer";
};

TEST(EngineServices, AreFoundByClassAndLeaveTheLookupNewestFirst) {
  Seen().clear();
  {
    TestWorld world;
    Engine& e = world.engine();
    EXPECT_EQ(e.FindSystem<Older>(), nullptr);
    Older& older = e.System<Older>();
    Newer& newer = e.System<Newer>();
    EXPECT_EQ(&e.System<Older>(), &older);
    EXPECT_EQ(e.FindSystem<Newer>(), &newer);
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"newer sees older yes, newer no", "older sees older no, newer no"}));
  // A later engine starts without them.
  TestWorld world;
  EXPECT_EQ(world.engine().FindSystem<Older>(), nullptr);
}

// Services that need one or two of the frame's hooks: the engine stops
// calling the empty defaults of the others, and a service made inside a hook
// still runs that hook the same frame, in its order's place.
class Late;
class EndsFrames : public EngineSystem {
 public:
  void Animate(float) override { Seen().push_back("ends: animate"); }
  void EndFrame() override {
    Seen().push_back("ends: end");
    if (Engine::Get().time().frameCount == 2) Engine::Get().System<Late>();
  }
  int order() const override { return 5; }
};
class Polls : public EngineSystem {
 public:
  void PollInput() override { Seen().push_back("polls: poll"); }
  void EndFrame() override { Seen().push_back("polls: end"); }
};
class Late : public EngineSystem {
 public:
  void EndFrame() override { Seen().push_back("late: end"); }
  int order() const override { return 9; }
};

TEST(EngineServices, RunOnlyTheHooksTheyOverrideInOrderAlsoWhenMadeMidHook) {
  Seen().clear();
  TestWorld world;
  world.engine().System<EndsFrames>();
  world.engine().System<Polls>();
  world.Step(3);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"polls: poll", "ends: animate", "polls: end", "ends: end", "polls: poll",
                                              "ends: animate", "polls: end", "ends: end", "late: end", "polls: poll",
                                              "ends: animate", "polls: end", "ends: end", "late: end"}));
}

// Notes, each frame, what it reads of its engine.
class FrameNoter : public Component {
  CD_COMPONENT(FrameNoter)
 public:
  void Update() override {
    ownFrames = engine().time().frameCount;
    facadeFrames = Time::frameCount();
    sameEngine = sameEngine && &engine() == Engine::Current();
  }
  long long ownFrames = 0;
  long long facadeFrames = 0;
  bool sameEngine = true;
};
CD_REGISTER_COMPONENT(FrameNoter)
void FrameNoter::Describe(TypeBuilder<FrameNoter>&) {}

TEST(EngineContext, EachThreadsComponentsReadTheirOwnEngine) {
  struct Seen {
    long long own = 0, facade = 0;
    bool same = false, noEngineAfter = false;
  };
  auto race = [](int frames, Seen& seen) {
    {
      TestWorld world;
      FrameNoter* noter = world.Create("Noter")->AddComponent<FrameNoter>();
      EXPECT_EQ(&noter->engine(), &world.engine());
      world.Step(frames);
      seen = {noter->ownFrames, noter->facadeFrames, noter->sameEngine, false};
    }
    seen.noEngineAfter = Engine::Current() == nullptr;
  };
  Seen a, b;
  std::thread ta(race, 40, std::ref(a));
  std::thread tb(race, 70, std::ref(b));
  ta.join();
  tb.join();
  // Update runs from the second frame (Start comes first), so N frames count N.
  EXPECT_EQ(a.own, 40);
  EXPECT_EQ(a.facade, 40);
  EXPECT_EQ(b.own, 70);
  EXPECT_EQ(b.facade, 70);
  EXPECT_TRUE(a.same && b.same);
  EXPECT_TRUE(a.noEngineAfter && b.noEngineAfter);
  EXPECT_EQ(Engine::Current(), nullptr);
}

}  // namespace
}  // namespace cd::test
