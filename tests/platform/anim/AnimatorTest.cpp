/*
 * Drives Animator through a test world, step by step, with controllers written as YAML inside the
 * tests. Animation events and state behaviours append to one shared list of calls, so the tests
 * can check how often things happen and in which order. Most tests use a fixture that builds a
 * small bone hierarchy with an animator on its root; those about missing controllers, sleeping
 * order and loaded scenes build their own world. Since the call list outlives a test, it has to be
 * cleared before a test relies on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Trace.h"
#include "tests/support/TestWorld.h"

namespace {

// The list is a static inside the function, so it exists as soon as the first probe or recorder
// writes to it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Receives animation events on the animated object.
class EventProbe : public cd::Component {
  CD_COMPONENT(EventProbe)
 public:
  void StepL() { Calls().push_back("StepL"); }
  void StepR() { Calls().push_back("StepR"); }
  // Writes the argument into the entry, so a test can see that the clip's value arrived: argument
  // 7 is recorded as "Hit 7".
  void Hit(int n) { Calls().push_back("Hit " + std::to_string(n)); }
};

CD_REGISTER_COMPONENT(EventProbe)
void EventProbe::Describe(cd::TypeBuilder<EventProbe>& t) {
  // A clip's "function" entry is looked up by the names registered here, so renaming one means
  // changing the controllers below as well.
  t.Method("StepL", &EventProbe::StepL).Method("StepR", &EventProbe::StepR).Method("Hit", &EventProbe::Hit);
}

// Records what its state is told.
class Recorder : public cd::StateMachineBehaviour {
  CD_STATE_BEHAVIOUR(Recorder)
 public:
  // Filled from the label in the controller's behaviours entry, which is how one type can record
  // for Idle, Run and Climb and still be told apart.
  std::string label;
  void OnStateEnter(cd::Animator&, const cd::AnimatorStateInfo&) override { Calls().push_back("enter " + label); }
  void OnStateExit(cd::Animator&, const cd::AnimatorStateInfo&) override { Calls().push_back("exit " + label); }
};

CD_REGISTER_STATE_BEHAVIOUR(Recorder)
void Recorder::Describe(cd::BehaviourBuilder<Recorder>& t) { t.Field("label", &Recorder::label); }

// Several oddities here are what the tests rest on. Climbing is both a trigger and a bool, Run
// lists its 0.75 event before its 0.25 one, Jump's event lies exactly at the end of its clip, and
// Fall has no clip at all. Changing a duration, key or event time shifts the numbers expected
// further down.
const char* kController = R"(
parameters:
  triggers: [Run, Jump, Climbing, Play]
  bools: {Climbing: false}
defaultState: Idle
states:
  - {name: Idle, clip: Idle, behaviours: [{type: Recorder, label: Idle}]}
  - {name: Run, clip: Run, behaviours: [{type: Recorder, label: Run}]}
  - {name: Jump, clip: Jump}
  - {name: Fall}
  - name: Climb
    behaviours: [{type: Recorder, label: Climb}]
  - {name: Spin, clip: Spin}
transitions:
  - {from: any, to: Climb, bool: Climbing, value: true}
  - {from: any, to: Climb, trigger: Climbing}
  - {from: any, to: Spin, trigger: Play, restart: true}
  - {from: Idle, to: Run, trigger: Run, duration: 0.2}
  - {from: Run, to: Jump, trigger: Jump}
  - {from: Jump, to: Fall, exitTime: 1}
  - {from: Climb, to: Run, trigger: Run}
clips:
  Idle:
    length: 1
    loop: true
    bones:
      Arm: {rotation: [[0, [0, 0, 0]], [1, [0, 0, 0]]]}
  Run:
    length: 1
    loop: true
    bones:
      Arm: {rotation: [[0, [90, 0, 0]], [1, [90, 0, 0]]]}
      Hips: {position: [[0, [0, 0, 0]], [0.5, [0, 1, 0]], [1, [0, 0, 0]]]}
    events:
      - {time: 0.75, function: StepR}
      - {time: 0.25, function: StepL}
  Jump:
    length: 0.5
    events: [{time: 0.5, function: Hit, argument: 7}]
  Spin:
    length: 1
    bones:
      Hips: {rotation: [[0, [0, 0, 0]], [1, [0, 720, 0]]]}
)";

// Builds Hero > Hips > Spine > Arm, with the animator and the event receiver on Hero. No step is
// taken during setup, so a test can still choose a start state, set triggers or call Play before
// the animator first runs.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls().clear();
    hero = world.Create("Hero");
    hips = world.Create("Hips");
    hips->SetParent(hero, false);
    // Gives the hips a bind height other than zero, so that a clip's position used as an offset
    // can be told from one used as the position itself.
    hips->setLocalPosition({0, 1, 0});
    cd::GameObject* spine = world.Create("Spine");
    spine->SetParent(hips, false);
    arm = world.Create("Arm");
    arm->SetParent(spine, false);
    hero->AddComponent<EventProbe>();
    animator = hero->AddComponent<cd::Animator>();
    animator->controller = cd::AnimatorController::Parse(kController, "test.yaml");
  }

  // Counts exact matches, so "Hit 7" does not count a Hit with another argument.
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : Calls()) n += c == call ? 1 : 0;
    return n;
  }

  cd::test::TestWorld world;
  cd::GameObject* hero = nullptr;
  cd::GameObject* hips = nullptr;
  cd::GameObject* arm = nullptr;
  // The raw pointers refer to objects created in the world above and are set anew for each test by
  // SetUp.
  cd::Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggersAreUsedByTheirTransitionAndOtherwiseStaySet) {
  world.Step();
  EXPECT_EQ(animator->currentState(), "Idle");

  // No transition from Idle uses Jump: it waits.
  animator->SetTrigger("Jump");
  world.Step(3);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_TRUE(animator->IsTriggerSet("Jump"));

  animator->SetTrigger("Run");
  world.Step();
  EXPECT_EQ(animator->currentState(), "Run");
  EXPECT_FALSE(animator->IsTriggerSet("Run"));
  // The transition from Idle to Run lasts 0.2 s, and its target already counts as the current
  // state while the fade runs.
  EXPECT_TRUE(animator->IsInTransition());

  // The waiting trigger is used as soon as a transition from Run can take it.
  world.Step();
  // The fade into Run had not finished after the step before, yet Run's own transition is taken: a
  // running cross-fade does not hold back the next one.
  EXPECT_EQ(animator->currentState(), "Jump");
  EXPECT_FALSE(animator->IsTriggerSet("Jump"));

  animator->SetTrigger("Run");
  animator->ResetTrigger("Run");
  EXPECT_FALSE(animator->IsTriggerSet("Run"));
}

TEST_F(AnimatorTest, StartsInItsStartStateAndOnAnUnknownOneInTheDefault) {
  // Set before the first step, because that is when the animator enters its first state.
  animator->startState = "Run";
  world.Step();
  EXPECT_EQ(animator->currentState(), "Run");
  // The full 90 degrees after a single step show that the start state is entered without a fade
  // from the bind pose.
  EXPECT_FLOAT_EQ(arm->localEulerAngles().x, 90.0f) << "posed by the start state's clip";

  cd::GameObject* other = world.Create("Other");
  auto* second = other->AddComponent<cd::Animator>();
  // Both animators share one controller, while each keeps its own current state.
  second->controller = animator->controller;
  second->startState = "Sprint";
  world.Step();
  EXPECT_EQ(second->currentState(), "Idle");
  EXPECT_TRUE(world.LogContains("Animator on 'Other': no state 'Sprint' to start in"));
}

TEST_F(AnimatorTest, BoolConditionsHoldWhileTheBoolIsSet) {
  world.Step();
  animator->SetBool("Climbing", true);
  world.Step();
  EXPECT_EQ(animator->currentState(), "Climb");
  EXPECT_TRUE(animator->GetBool("Climbing"));  // bools are not used up

  // Already in Climb: the any-state transition does not restart it.
  world.Step(5);
  EXPECT_EQ(Count("enter Climb"), 1);
  // Shows that the time in Climb ran on, which a restart on every step would have prevented.
  EXPECT_GT(animator->stateTime(), 0.05f);

  // The bool has to go first. Left true, the any-state transition would match again as soon as Run
  // is current and lead back to Climb.
  animator->SetBool("Climbing", false);
  animator->SetTrigger("Run");
  world.Step();
  EXPECT_EQ(animator->currentState(), "Run");
}

TEST_F(AnimatorTest, ATriggerIntoTheCurrentStateIsUsedUpAndRestartsOnlyWhenAsked) {
  world.Step();
  animator->SetTrigger("Climbing");
  world.Step();
  ASSERT_EQ(animator->currentState(), "Climb");
  world.Step(10);
  animator->SetTrigger("Climbing");
  world.Step();
  // The trigger is used up although the state is not entered again; left set, it would fire later
  // from some other state.
  EXPECT_FALSE(animator->IsTriggerSet("Climbing"));
  EXPECT_EQ(Count("enter Climb"), 1);

  animator->SetTrigger("Play");
  world.Step(10);
  ASSERT_EQ(animator->currentState(), "Spin");
  animator->SetTrigger("Play");  // restart: true
  world.Step();
  EXPECT_EQ(animator->currentState(), "Spin");
  // A state entered by a transition inside a step starts at exactly zero and gets none of that
  // step's time. Play called before a step differs: the following step advances the new state by
  // its whole length.
  EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheEndOfTheClip) {
  // Both triggers are set up front and are used one after the other, from Idle to Run and then
  // from Run to Jump, which takes the two steps below.
  animator->SetTrigger("Run");
  animator->SetTrigger("Jump");
  world.Step(2);
  ASSERT_EQ(animator->currentState(), "Jump");
  // Jump was entered at time zero, so 29 steps bring it to about 0.483 s, just short of its 0.5 s.
  world.Step(29, 1.0f / 60.0f);  // 29 of the 30 frames of the 0.5 s clip
  EXPECT_EQ(animator->currentState(), "Jump");
  world.Step(1, 1.0f / 60.0f);
  // The step that reaches the end of the clip also takes the exit transition; no further step is
  // needed.
  EXPECT_EQ(animator->currentState(), "Fall");
  EXPECT_EQ(Count("Hit 7"), 1);  // the event at the clip's very end, with its argument
}

TEST_F(AnimatorTest, BehavioursHearEnterAndExitIncludingTheDefaultState) {
  world.Step();
  animator->SetTrigger("Run");
  world.Step();
  animator->SetTrigger("Climbing");
  world.Step();
  // Idle hears its exit before Run hears its enter, when the transition begins and not when the
  // 0.2 s fade is over.
  std::vector<std::string> expected = {"enter Idle", "exit Idle", "enter Run", "exit Run", "enter Climb"};
  EXPECT_EQ(Calls(), expected);
}

// One way of cutting time into frames, with the number of StepL and StepR events expected over all
// of its frames together.
struct EventCase {
  const char* name;
  float dt;
  int frames;
  int stepL;
  int stepR;
};

// Takes the whole setup from AnimatorTest and adds only the parameter.
class AnimatorEventTest : public AnimatorTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEventTest, EachEventFiresOncePerPassOfItsTime) {
  const EventCase& c = GetParam();
  animator->Play("Run");
  // What counts is the total time. Four frames of 0.9 s reach 3.6 s, which passes StepL at 0.25,
  // 1.25, 2.25 and 3.25 and StepR at 0.75, 1.75 and 2.75, hence 4 and 3. With frames of 0.25 s, an
  // event lies exactly where one frame ends and the next begins and must count for one of them,
  // not for both.
  world.Step(c.frames, c.dt);
  EXPECT_EQ(Count("StepL"), c.stepL);
  EXPECT_EQ(Count("StepR"), c.stepR);
}

// Run loops every second with StepL at 0.25 and StepR at 0.75.
INSTANTIATE_TEST_SUITE_P(Frames, AnimatorEventTest,
                         ::testing::Values(EventCase{"ShortFrames", 1.0f / 60.0f, 180, 3, 3},
                                           EventCase{"FramesEndingOnTheEvent", 0.25f, 4, 1, 1},
                                           EventCase{"OneLongFrameOverSeveralLoops", 2.5f, 1, 3, 2},
                                           EventCase{"LongFrames", 0.9f, 4, 4, 3},
                                           EventCase{"FrozenTime", 0.0f, 30, 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AnimatorTest, EventsOfOneLongFrameFireInTimeOrder) {
  animator->Play("Run");
  // Drops what Play itself recorded, such as Run's enter call, so that the comparison sees the
  // events of the step alone.
  Calls().clear();
  // Two seconds are two passes of Run, with events at 0.25, 0.75, 1.25 and 1.75. The controller
  // lists StepR first, so the expected order can only come from the times.
  world.Step(1, 2.0f);
  std::vector<std::string> expected = {"StepL", "StepR", "StepL", "StepR"};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(AnimatorTest, AnEventAtTheEndOfAClipThatDoesNotLoopFiresOnce) {
  animator->Play("Jump");
  world.Step(1, 3.0f);  // far past the end in one frame
  // Further steps after the end show that neither staying past it nor having moved on to Fall
  // brings the event back.
  world.Step(5, 1.0f);
  EXPECT_EQ(Count("Hit 7"), 1);
}

TEST_F(AnimatorTest, ClipsPoseBonesFoundByNameAndUnanimatedBonesReturnToTheBindPose) {
  animator->Play("Run");
  world.Step(1, 0.25f);
  // Arm lies below Spine, which no clip mentions, so bones are found at any depth and not just
  // among direct children.
  EXPECT_NEAR(cd::Quaternion::Angle(arm->localRotation(), cd::Quaternion::Euler(90, 0, 0)), 0.0f, 0.5f);
  EXPECT_NEAR(hips->localPosition().y, 1.5f, 1e-4f);  // bind 1 + offset 0.5 at a quarter pass

  // Play switches without a fade, so a single step is enough to have the bind pose back.
  animator->Play("Fall");  // a state without a clip
  world.Step();
  EXPECT_NEAR(cd::Quaternion::Angle(arm->localRotation(), cd::Quaternion::identity()), 0.0f, 0.01f);
  EXPECT_NEAR(hips->localPosition().y, 1.0f, 1e-5f);
}

// A held pose is put back every step, also over what a script did to the
// bone in between, exactly as a moving one is.
TEST_F(AnimatorTest, AHeldPoseIsPutBackAfterAScriptMovesTheBone) {
  animator->Play("Run");  // the arm holds 90 degrees the whole clip
  world.Step(1, 0.25f);
  const cd::Quaternion held = arm->localRotation();
  // At 0.25 s Run lifts the hips by 0.5, so taking that away from the posed 1.5 gives back the
  // bind height of 1.
  const cd::Vector3 bind = hips->localPosition() - cd::Vector3{0, 0.5f, 0};
  world.Step(1, 0.1f);
  EXPECT_EQ(arm->localRotation(), held);
  arm->setLocalRotation(cd::Quaternion::Euler(0, 45, 0));
  // Run does not animate the arm's scale, yet it has to come back as well: putting a pose back
  // covers the channels that the clip leaves alone.
  arm->setLocalScale({2, 2, 2});
  world.Step(1, 0.1f);
  EXPECT_EQ(arm->localRotation(), held);
  EXPECT_EQ(arm->localScale(), cd::Vector3::one());
  animator->Play("Fall");  // no clip: every bone back to its bind pose, and held there
  world.Step(2, 0.1f);
  // Fall lets the animator sleep, as the next test shows, and a bone moved during that time must
  // still be back after one step.
  hips->setLocalPosition({0, 5, 0});
  world.Step(1, 0.1f);
  EXPECT_NEAR(hips->localPosition().y, bind.y, 1e-5f);
}

// A state with nothing to play or time (no clip, behaviours or exit times)
// sleeps: the service passes it by until something is asked of it, and its
// state time reads as if it had been stepped all along.
TEST_F(AnimatorTest, AnIdleStateSleepsUntilAskedAndKeepsItsTime) {
  animator->Play("Fall");
  world.Step(1, 0.1f);
  EXPECT_TRUE(animator->asleep());
  world.Step(5, 0.1f);
  EXPECT_TRUE(animator->asleep());
  // One step awake and five asleep, 0.1 s each, make 0.6. The check for sleep comes before this
  // line because reading the time wakes the animator.
  EXPECT_NEAR(animator->stateTime(), 0.6f, 1e-5f);
  EXPECT_FALSE(animator->asleep()) << "a read wakes it";
  world.Step(1, 0.1f);
  EXPECT_TRUE(animator->asleep());
  EXPECT_NEAR(animator->stateTime(), 0.7f, 1e-5f);

  world.Step(2, 0.1f);
  // Setting a trigger has to wake the sleeper, or the next step would pass it by and the
  // transition to Spin would not happen.
  animator->SetTrigger("Play");
  world.Step(1, 0.1f);
  EXPECT_EQ(animator->currentState(), "Spin");
  EXPECT_FALSE(animator->asleep()) << "a clip plays";
  animator->Play("Run");
  world.Step(1, 0.1f);
  EXPECT_FALSE(animator->asleep());
}

// Sleeping animators are off the service's list; woken in any order, they
// step again in the order they were enabled (their events with them).
TEST(AnimatorSleep, WokenAnimatorsKeepTheirPlaceInTheFrame) {
  // This test has no fixture to clear the list for it, so entries of earlier tests would otherwise
  // take part in the comparison below.
  Calls().clear();
  cd::test::TestWorld world;
  std::vector<cd::Animator*> animators;
  for (const char* event : {"StepL", "StepR", "Hit"}) {
    cd::GameObject* go = world.Create(event);
    go->AddComponent<EventProbe>();
    auto* a = go->AddComponent<cd::Animator>();
    // Each animator gets a controller whose one event calls a different function, so the recorded
    // names tell which animator stepped when.
    a->controller = cd::AnimatorController::Parse(std::string(R"(
defaultState: Fall
states:
  - {name: Fall}
  - {name: Jump, clip: Jump}
clips:
  Jump:
    length: 0.5
    events: [{time: 0.25, function: )") + event + ", argument: 1}]\n",
                                                  "sleep.yaml");
    animators.push_back(a);
  }
  world.Step(2, 0.1f);
  for (cd::Animator* a : animators) EXPECT_TRUE(a->asleep());
  // They are woken as StepR, Hit, StepL, an order unlike the one they were enabled in, so a
  // service that appended woken animators to its list would fail the comparison.
  for (int i : {1, 2, 0}) animators[static_cast<std::size_t>(i)]->Play("Jump");
  // 0.3 s passes the event at 0.25 but not the end of the clip at 0.5, so each animator fires once
  // and is still in Jump.
  world.Step(1, 0.3f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"StepL", "StepR", "Hit 1"}));
  // The time slept in Fall must not leak into the new state: Jump has run for this one step of 0.3
  // s.
  EXPECT_NEAR(animators[0]->stateTime(), 0.3f, 1e-5f);
}

TEST_F(AnimatorTest, RotationKeysMakeWholeTurns) {
  animator->Play("Spin");
  world.Step(1, 0.125f);  // 90 degrees of the 720
  EXPECT_NEAR(cd::Quaternion::Angle(hips->localRotation(), cd::Quaternion::Euler(0, 90, 0)), 0.0f, 0.5f);
  // 0.375 s of 720 degrees per second is 270. Blending the two key rotations as quaternions would
  // not move at all, since 0 and 720 degrees are the same rotation.
  world.Step(1, 0.25f);  // 270
  EXPECT_NEAR(cd::Quaternion::Angle(hips->localRotation(), cd::Quaternion::Euler(0, 270, 0)), 0.0f, 0.5f);
}

TEST_F(AnimatorTest, SetTriggersAndBoolsGoToTheTrace) {
  // Capturing has to start before the setters run. They write their lines at once, so no step is
  // needed.
  cd::Trace::CaptureInMemory();
  animator->SetTrigger("Run");
  animator->SetBool("Climbing", true);
  const auto& lines = cd::Trace::Lines();
  ASSERT_EQ(lines.size(), 2u);
  // Compares just a part of the line, which leaves its other fields free to change.
  EXPECT_NE(lines[0].find(R"("ev":"trigger","obj":"Hero","param":"Run")"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(R"("ev":"bool","obj":"Hero","param":"Climbing","value":true)"), std::string::npos)
      << lines[1];
}

TEST_F(AnimatorTest, UnknownParametersAndEventsWithoutReceiversAreReportedOnce) {
  animator->SetTrigger("Dance");
  animator->SetTrigger("Dance");
  // Two calls with the same unknown name leave a single line, so a script that sets it every frame
  // cannot flood the log.
  EXPECT_EQ(world.logs().size(), 1u);
  EXPECT_TRUE(world.LogContains("has no trigger 'Dance'"));

  world.ClearLog();
  // Takes away the one component that has these methods, so the clip's events find no receiver.
  cd::Destroy(hero->GetComponent<EventProbe>());
  animator->Play("Run");
  world.Step(120);
  EXPECT_EQ(Count("StepL") + Count("StepR"), 0);
  // Reports are counted per event and not per pass, however often Run loops in these steps.
  EXPECT_EQ(world.logs().size(), 2u);  // StepL and StepR, once each
  EXPECT_TRUE(world.LogContains("'StepL' of clip 'Run' on 'Hero': no component"));
}

TEST(AnimatorWithoutController, KeepsParametersAndHasNoState) {
  cd::test::TestWorld world;
  auto* a = world.Create("Prop")->AddComponent<cd::Animator>();
  // With no controller there is no list of parameters to check against, so any name is kept and
  // nothing is logged.
  a->SetTrigger("Play");
  a->SetBool("Open", true);
  world.Step();
  EXPECT_TRUE(a->IsTriggerSet("Play"));
  EXPECT_TRUE(a->GetBool("Open"));
  EXPECT_EQ(a->currentState(), "");
  EXPECT_TRUE(world.logs().empty());
}

TEST(AnimatorBinding, ValuesSetBeforeTheControllerArrivesCarryOver) {
  cd::test::TestWorld world;
  auto* a = world.Create("Hero")->AddComponent<cd::Animator>();
  a->SetBool("Climbing", true);
  a->SetTrigger("Dance");  // not the controller's: kept beside its parameters
  world.Step();            // Start, with nothing to bind yet
  a->controller = cd::AnimatorController::Parse(kController, "test.yaml");
  // The controller is bound in the first step after it was assigned, and the bool set earlier
  // already leads through the any-state transition to Climb in that same step.
  world.Step();
  EXPECT_EQ(a->currentState(), "Climb");
  EXPECT_TRUE(a->GetBool("Climbing"));
  EXPECT_TRUE(a->IsTriggerSet("Dance"));
}

TEST(AnimatorFromScene, PropControllerPlaysOnItsTrigger) {
  cd::test::TestWorld world;
  world.LoadYaml(R"(
objects:
  - id: 1
    name: Trampoline
    components:
      - {type: Animator, controller: animators/Prop.yaml}
    children:
      - {id: 2, name: Visual}
)");
  auto* a = world.scene().FindActiveByName("Trampoline")->GetComponent<cd::Animator>();
  ASSERT_NE(a, nullptr);
  world.Step();
  EXPECT_EQ(a->currentState(), "Idle");
  a->SetTrigger("Play");
  world.Step();
  EXPECT_EQ(a->currentState(), "Play");
  // Nothing is set here: Play has to find its way back to Idle by itself within these two seconds.
  world.StepSeconds(2.0f);
  EXPECT_EQ(a->currentState(), "Idle");
}

}  // namespace
