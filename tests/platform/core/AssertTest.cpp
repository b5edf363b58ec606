// CD_ASSERT stops a build that checks invariants; a release build refuses
// the broken request and keeps going, or pays nothing for the check.

#include "platform/core/Assert.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/RunState.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

TEST(AssertTest, AParentCycleStopsACheckingBuildAndIsRefusedOtherwise) {
  TestWorld world;
  GameObject* parent = world.Create("Parent");
  GameObject* child = world.Create("Child");
  child->SetParent(parent, false);
#if CITYDASH_ASSERTS
  EXPECT_DEATH(parent->SetParent(child, false), "assertion failed: .*a parent cycle");
#else
  parent->SetParent(child, false);
  EXPECT_EQ(parent->parent(), nullptr);
  EXPECT_EQ(child->parent(), parent);
#endif
}

// Notes the frame phase its callbacks run in; on request, runs a frame from
// inside one.
class PhaseNoter : public Component {
  CD_COMPONENT(PhaseNoter)
 public:
  void Start() override { seen.push_back(engine().phase()); }
  void FixedUpdate() override { seen.push_back(engine().phase()); }
  void Update() override {
    seen.push_back(engine().phase());
    if (nested) engine().Frame(1.0f / 60.0f);
  }
  void LateUpdate() override { seen.push_back(engine().phase()); }
  std::vector<Engine::Phase> seen;
  bool nested = false;
};
CD_REGISTER_COMPONENT(PhaseNoter)
void PhaseNoter::Describe(TypeBuilder<PhaseNoter>&) {}

TEST(AssertTest, CallbacksRunInTheirPhaseAndAFrameInsideAFrameStops) {
  TestWorld world;
  PhaseNoter* noter = world.Create("Noter")->AddComponent<PhaseNoter>();
  world.Step(1, 0.02f);  // one fixed step
  using P = Engine::Phase;
  if constexpr (kChecksInvariants) {
    EXPECT_EQ(noter->seen, (std::vector<P>{P::kStarts, P::kFixedSteps, P::kUpdate, P::kLateUpdate}));
  } else {
    // Not tracked: release builds keep nothing for it.
    EXPECT_EQ(noter->seen, std::vector<P>(4, P::kBetweenFrames));
  }
  EXPECT_EQ(world.engine().phase(), P::kBetweenFrames);
#if CITYDASH_ASSERTS
  noter->nested = true;
  EXPECT_DEATH(world.Step(1), "assertion failed: .*Frame is not called from inside a frame");
#endif
}

// A slot handed out twice would let a stale id read as a live object.
TEST(AssertTest, AFreeListHoldingALiveSlotStopsTheNextObject) {
#if CITYDASH_ASSERTS
  TestWorld world;
  GameObject* live = world.Create("Live");
  EXPECT_DEATH(
      {
        RunState::Current().objects().free.push_back(live->id().index);
        world.Create("Second");
      },
      "assertion failed: .*a free slot holds no object");
  EXPECT_DEATH(
      {
        RunState::Current().objects().live += 1;
        Destroy(live);
        world.Step(1);
      },
      "assertion failed: .*the live count is the number of slots with an object");
#else
  GTEST_SKIP() << "the object table is checked in builds with asserts";
#endif
}

}  // namespace
}  // namespace cd::test
