// Animators bind when their scene has loaded, and every step after that lives
// on what the binding built: no heap allocation for triggers, bools,
// transitions, cross-fades, events or behaviours.

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/ComponentType.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"
#include "tests/support/alloc/AllocationCount.h"

namespace {

// The event function and the behaviour callbacks add to plain globals, because recording calls in
// a container could allocate inside the measured stretch.
int g_events = 0;
int g_stateCalls = 0;

class StepCounter : public cd::Component {
  CD_COMPONENT(StepCounter)
 public:
  // The argument is a weight: Run's event passes 1 and Jump's passes 10, so both clips show in one
  // total.
  void Step(int n) { g_events += n; }
};

CD_REGISTER_COMPONENT(StepCounter)
void StepCounter::Describe(cd::TypeBuilder<StepCounter>& t) { t.Method("Step", &StepCounter::Step); }

class StateCounter : public cd::StateMachineBehaviour {
  CD_STATE_BEHAVIOUR(StateCounter)
 public:
  void OnStateEnter(cd::Animator&, const cd::AnimatorStateInfo&) override { ++g_stateCalls; }
  void OnStateUpdate(cd::Animator&, const cd::AnimatorStateInfo&) override { ++g_stateCalls; }
  void OnStateExit(cd::Animator&, const cd::AnimatorStateInfo&) override { ++g_stateCalls; }
};

CD_REGISTER_STATE_BEHAVIOUR(StateCounter)
void StateCounter::Describe(cd::BehaviourBuilder<StateCounter>&) {}

// Covers each kind of work a step can do: trigger, bool and exit-time transitions, cross-fades on
// all four transitions, behaviours on two states, and events from a looping clip and from one that
// ends.
const char* kCountedController = R"(
parameters: {triggers: [Go, Jump], bools: {Tired: false}}
states:
  - {name: Idle, clip: Idle, behaviours: [{type: StateCounter}]}
  - {name: Run, clip: Run, behaviours: [{type: StateCounter}]}
  - {name: Jump, clip: Jump}
transitions:
  - {from: any, to: Jump, trigger: Jump, restart: true, duration: 0.1}
  - {from: Idle, to: Run, trigger: Go, duration: 0.2}
  - {from: Run, to: Idle, bool: Tired, value: true, duration: 0.1}
  - {from: Jump, to: Run, exitTime: 1, duration: 0.1}
clips:
  Idle:
    length: 1
    loop: true
    bones: {Arm: {rotation: [[0, [0, 0, -5]], [1, [0, 0, 5]]]}}
  Run:
    length: 0.5
    loop: true
    bones:
      Arm: {rotation: [[0, [40, 0, -8]], [0.25, [-50, 10, -8]], [0.5, [40, 0, -8]]]}
      Hips: {position: [[0, [0, 0, 0]], [0.25, [0, 0.1, 0]], [0.5, [0, 0, 0]]]}
    events: [{time: 0.1, function: Step, argument: 1}]
  Jump:
    length: 0.4
    bones: {Hips: {rotation: [[0, [0, 0, 0]], [0.4, [0, 720, 0]]], scale: [[0, [1, 1, 1]], [0.4, [1, 0.8, 1]]]}}
    events: [{time: 0.3, function: Step, argument: 10}]
)";

TEST(AnimatorSteps, AllocateNothingFromTheFirstFrameAfterTheLoad) {
  cd::test::TempAssets assets;
  assets.Write("animators/Counted.yaml", kCountedController);
  cd::test::TestWorld world("Test", assets.dir());
  world.LoadYaml(R"(
objects:
  - id: 1
    name: Hero
    components:
      - {type: Animator, controller: animators/Counted.yaml}
      - {type: StepCounter}
    children:
      - {id: 2, name: Hips, children: [{id: 3, name: Arm}]}
)");
  cd::Animator* animator = world.scene().FindActiveByName("Hero")->GetComponent<cd::Animator>();
  // The counters outlive a test and loading may already have touched them, so they start from zero
  // next to the measured loop.
  g_events = 0;
  g_stateCalls = 0;
  // Taken after loading and after the component lookup, so what those allocate is left out of the
  // difference.
  const long long before = cd::test::AllocationCount();
  for (int frame = 0; frame < 240; ++frame) {
    // From the second round on, Go can arrive while Run is current, where no transition takes it.
    // It then waits until Tired has led back to Idle.
    if (frame % 60 == 10) animator->SetTrigger("Go");
    if (frame % 60 == 40) animator->SetTrigger("Jump");
    // The bool is written on every frame but is true on frames 30, 90, 150 and 210 only, so the
    // setter's own cost is measured 240 times.
    animator->SetBool("Tired", frame % 60 == 30);
    world.Step();
  }
  EXPECT_EQ(cd::test::AllocationCount() - before, 0);
  // Every kind of step above did happen.
  EXPECT_GT(g_stateCalls, 100);
  // Jump is triggered on frames 40, 100, 160 and 220. Four events worth 10 and at least four of
  // Run's worth 1 make 44.
  EXPECT_GE(g_events, 4 * 10 + 4);
  EXPECT_TRUE(world.logs().empty());
}

}  // namespace
