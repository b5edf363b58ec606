// The runner's animator controller on the mannequin, the AnimationSetBool
// state behaviour it uses, and the poses of every clip the game plays.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Asset.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "runners/AnimationSetBool.h"
#include "tests/support/AuthoredRotation.h"
#include "tests/support/TestWorld.h"

namespace {

// The list is a function-local static shared by the probe and the tests, so it outlives a single
// test. Whoever counts events has to clear it first, or the events of an earlier test or phase are
// counted too.
std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

// Stands in for the components that answer the runner's animation events.
class RunnerEventProbe : public cd::Component {
  CD_COMPONENT(RunnerEventProbe)
 public:
  // Each handler appends its own name, so the list keeps the order of the calls as well as their
  // number.
  void StepL() { Heard().push_back("StepL"); }
  void StepR() { Heard().push_back("StepR"); }
  void FootL() { Heard().push_back("FootL"); }
  void FootR() { Heard().push_back("FootR"); }
  void CheckGroundState() { Heard().push_back("CheckGroundState"); }
};

// The registration lets the fixture's scene text create the probe by its type name.
CD_REGISTER_COMPONENT(RunnerEventProbe)
void RunnerEventProbe::Describe(cd::TypeBuilder<RunnerEventProbe>& t) {
  // The strings are the names the handlers are found by; a handler missing here would leave its
  // event unheard and the counts below at 0.
  t.Method("StepL", &RunnerEventProbe::StepL)
      .Method("StepR", &RunnerEventProbe::StepR)
      .Method("FootL", &RunnerEventProbe::FootL)
      .Method("FootR", &RunnerEventProbe::FootR)
      .Method("CheckGroundState", &RunnerEventProbe::CheckGroundState);
}

using cd::GameObject;

// Searches depth first, the root itself included, and returns the first match, or null when the
// name is nowhere in the tree. With duplicate names the earlier branch wins.
GameObject* FindByName(GameObject* root, const std::string& name) {
  if (root->name() == name) return root;
  for (GameObject* c : root->children()) {
    if (GameObject* f = FindByName(c, name)) return f;
  }
  return nullptr;
}

TEST(AnimationSetBool, ClearsItsBoolWhenItsStateIsEntered) {
  cd::test::TestWorld world;
  auto* animator = world.Create("Hero")->AddComponent<cd::Animator>();
  animator->controller = cd::AnimatorController::Parse(R"(
parameters: {bools: [Climbing, Other]}
states:
  - {name: Run}
  - name: Climb
    behaviours: [{type: AnimationSetBool, m_boolName: Climbing}]
transitions:
  - {from: Run, to: Climb, bool: Climbing, value: true}
  - {from: Climb, to: Run, bool: Other, value: true}
)",
                                                       "test.yaml");
  world.Step();
  animator->SetBool("Climbing", true);
  // Capture starts after the test's own SetBool, so the single line expected below comes from the
  // step: the behaviour setting the bool back to false as Climb is entered.
  cd::Trace::CaptureInMemory();
  world.Step();
  EXPECT_EQ(animator->currentState(), "Climb");
  EXPECT_FALSE(animator->GetBool("Climbing"));
  ASSERT_EQ(cd::Trace::Lines().size(), 1u);
  EXPECT_NE(cd::Trace::Lines()[0].find(R"("param":"Climbing","value":false)"), std::string::npos);

  // Only on entry: set again while in the state, the bool stays.
  animator->SetBool("Climbing", true);
  // The only way out of Climb needs Other, which is never set, so these three frames stay in the
  // state and nothing enters it again.
  world.Step(3);
  EXPECT_TRUE(animator->GetBool("Climbing"));
}

TEST(AnimationSetBool, ReadsItsBoolNameFromTheControllerFile) {
  const cd::BehaviourType* type = cd::BehaviourRegistry::Find("AnimationSetBool");
  ASSERT_NE(type, nullptr);
  ASSERT_NE(type->FindField("m_boolName"), nullptr);
  try {
    // The field is misspelled on purpose, m_bool for m_boolName. Parsing has to throw, and the
    // message has to name both the field and the behaviour type; if it returns normally, FAIL ends
    // the test.
    cd::AnimatorController::Parse("states: [{name: A, behaviours: [{type: AnimationSetBool, m_bool: X}]}]\n", "x.yaml");
    FAIL() << "no error";
  } catch (const cd::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("unknown field 'm_bool' of AnimationSetBool"), std::string::npos) << e.what();
  }
}

// A runner root with the animator and the mannequin below it, as a runner
// prefab carries them.
class RunnerControllerTest : public ::testing::Test {
 protected:
  // The list is cleared before the scene loads, so anything heard while loading or later belongs
  // to this test.
  void SetUp() override {
    Heard().clear();
    world.LoadYaml(R"(
objects:
  - id: 1
    name: Runner
    components:
      - {type: Animator, controller: animators/Runner.yaml}
      - {type: RunnerEventProbe}
    children:
      - {id: 2, prefab: prefabs/Mannequin.yaml}
)");
    // Both pointers are borrowed from the world's scene. They are good for one test only, since
    // gtest builds a new fixture, and with it a new world, for each.
    runner = world.scene().FindActiveByName("Runner");
    animator = runner->GetComponent<cd::Animator>();
  }

  // Sets the trigger and runs one frame, so the caller can read the new state straight away. Time
  // moves on with each call: thirty calls in a loop are thirty frames.
  void Trigger(const std::string& name) {
    animator->SetTrigger(name);
    world.Step();
  }

  cd::test::TestWorld world;
  GameObject* runner = nullptr;
  cd::Animator* animator = nullptr;
};

TEST_F(RunnerControllerTest, HasTheParametersTheGameSetsAndABoneForEveryCurve) {
  const cd::AnimatorController& c = *animator->controller;
  for (const char* t : {"Run", "Climbing", "ClimbingDown", "ClimpingDown", "Fall", "Dancing", "Sad", "Play", "Jump",
                        "JumpRotate720", "RunWater"}) {
    EXPECT_GE(c.FindParameter(t, cd::ParameterKind::Trigger), 0) << t;
  }
  // Climbing exists twice, as a trigger and as a bool. Lookup goes by name and kind together, so
  // finding the trigger above says nothing about the bool.
  EXPECT_GE(c.FindParameter("Climbing", cd::ParameterKind::Bool), 0);
  // Curves refer to bones by name, so a bone renamed in the mannequin but not in the controller
  // shows up here by its name.
  for (const std::string& bone : c.bones()) EXPECT_NE(FindByName(runner, bone), nullptr) << bone;
  for (const char* foot : {"LeftFoot", "RightFoot"}) EXPECT_NE(FindByName(runner, foot), nullptr);
}

struct TriggerCase {
  const char* trigger;
  const char* state;
};

class RunnerTriggerTest : public RunnerControllerTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(RunnerTriggerTest, EachTriggerShowsItsState) {
  // The runner starts in Idle. Half a second takes it into Run, so each case fires its trigger
  // from the same state.
  world.StepSeconds(0.5f);
  ASSERT_EQ(animator->currentState(), "Run");  // time runs: the idle runner breaks into its run
  Trigger(GetParam().trigger);
  EXPECT_EQ(animator->currentState(), GetParam().state);
}

// The trigger and state names differ for Climbing, which shows Climb. The Run case fires while Run
// is already showing and must leave it there. The trigger also names the test, which works because
// the triggers are unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Triggers, RunnerTriggerTest,
                         ::testing::Values(TriggerCase{"Climbing", "Climb"}, TriggerCase{"Fall", "Fall"},
                                           TriggerCase{"Jump", "Jump"}, TriggerCase{"JumpRotate720", "JumpRotate720"},
                                           TriggerCase{"Dancing", "Dancing"}, TriggerCase{"Sad", "Sad"},
                                           TriggerCase{"RunWater", "RunWater"}, TriggerCase{"Run", "Run"}),
                         [](const auto& param) { return std::string(param.param.trigger); });

// With a time scale of 0, sixty frames leave the runner in Idle; back at 1, three frames are
// enough to reach Run. Leaving Idle therefore depends on scaled time, not on the number of frames.
TEST_F(RunnerControllerTest, StandsStillWhileTimeIsFrozen) {
  world.engine().time().timeScale = 0.0f;
  world.Step(60);
  EXPECT_EQ(animator->currentState(), "Idle");
  world.engine().time().timeScale = 1.0f;
  world.Step(3);
  EXPECT_EQ(animator->currentState(), "Run");
}

TEST_F(RunnerControllerTest, AWallIsClimbedThenHoppedAndTheRunGoesOn) {
  world.StepSeconds(0.5f);
  for (int i = 0; i < 30; ++i) Trigger("Climbing");  // every frame a wall is ahead
  EXPECT_EQ(animator->currentState(), "Climb");
  EXPECT_GT(animator->stateTime(), 0.4f);  // one climb, not thirty restarts
  Trigger("ClimbingDown");
  EXPECT_EQ(animator->currentState(), "ClimbDown");
  // No trigger is set here: ClimbDown has to return to Run by itself within 0.7 s.
  world.StepSeconds(0.7f);
  EXPECT_EQ(animator->currentState(), "Run");
  EXPECT_FALSE(animator->IsTriggerSet("ClimbingDown"));
}

TEST_F(RunnerControllerTest, TheOlderOpponentsTwoSpellingsLeaveNoTriggerBehind) {
  world.StepSeconds(0.5f);
  Trigger("Climbing");
  // Both spellings are set before the same frame. One is enough to enter ClimbDown, and the next
  // frame must find neither still set, or a leftover could act on a later transition.
  animator->SetTrigger("ClimpingDown");
  animator->SetTrigger("ClimbingDown");
  world.Step();
  EXPECT_EQ(animator->currentState(), "ClimbDown");
  world.Step();
  EXPECT_FALSE(animator->IsTriggerSet("ClimpingDown"));
  EXPECT_FALSE(animator->IsTriggerSet("ClimbingDown"));
}

// The comparison yields 0 or 1, which is added to the count. Names must match exactly, so FootL
// and StepL are counted apart.
int CountHeard(const std::string& what) {
  int n = 0;
  for (const auto& h : Heard()) n += h == what;
  return n;
}

TEST_F(RunnerControllerTest, TheRoadHasFootstepsWadingSplashesEachFootAndJumpsStartTheLandingCheck) {
  Trigger("Run");
  // Cleared after the trigger's own frame, so the window covers just the 1.2 s that follow: two
  // strides of 0.6 s, with each foot heard once per stride. Wading below is slower, 1.8 s for two
  // strides of 0.9 s.
  Heard().clear();
  world.StepSeconds(1.2f);  // two strides on the road
  EXPECT_EQ(CountHeard("FootL"), 2);
  EXPECT_EQ(CountHeard("FootR"), 2);
  EXPECT_EQ(CountHeard("StepL") + CountHeard("StepR"), 0) << "no splashes on the road";

  Trigger("RunWater");
  Heard().clear();
  world.StepSeconds(1.8f);  // two strides
  EXPECT_EQ(CountHeard("StepL"), 2);
  EXPECT_EQ(CountHeard("StepR"), 2);
  EXPECT_EQ(CountHeard("FootL") + CountHeard("FootR"), 0);

  // Here the list is cleared before the trigger, so the jump's first frame counts too. The whole
  // list is compared: one landing check, and no wading step after the switch. Jump then passes
  // into Fall without another trigger.
  Heard().clear();
  Trigger("Jump");
  world.StepSeconds(1.0f);
  EXPECT_EQ(Heard(), std::vector<std::string>{"CheckGroundState"});
  EXPECT_EQ(animator->currentState(), "Fall");
}

TEST_F(RunnerControllerTest, TheSpinJumpTurnsTheHipsAndEndsFacingForward) {
  world.StepSeconds(0.5f);
  GameObject* hips = FindByName(runner, "Hips");
  Trigger("JumpRotate720");
  world.StepSeconds(0.3f);
  // Angle measures the shortest turn between two rotations, so whole turns read as 0. The hips
  // must be well turned in mid-spin, yet near 0 about 0.92 s in, when the spin has come round to
  // the front.
  EXPECT_GT(cd::Quaternion::Angle(hips->localRotation(), cd::Quaternion::identity()), 30.0f);
  world.StepSeconds(0.62f);
  EXPECT_LT(cd::Quaternion::Angle(hips->localRotation(), cd::Quaternion::identity()), 15.0f);
}

using cd::test::AuthoredRotation;

// The clips are sampled from rotations converted once at load: every bone of
// every clip of the game must still take the pose its Euler keys describe.
TEST(GameClips, PoseEveryBoneAsItsEulerKeysSay) {
  cd::test::TestWorld world;
  for (const char* path : {"animators/Runner.yaml", "animators/Prop.yaml"}) {
    auto controller = cd::AssetCache::Load<cd::AnimatorController>(path);
    for (const cd::AnimationClip& clip : controller->clips()) {
      for (const cd::BoneCurve& curve : clip.curves) {
        // Curves without rotation keys give the reference nothing to evaluate.
        if (curve.rotation.empty()) continue;
        // Samples lie 1/600 s apart, so poses between keys are checked as well; a 0.5 s clip gets
        // about 300. Time is computed from the whole frame number, which keeps rounding errors
        // from adding up.
        for (int frame = 0; frame * (1.0f / 600.0f) <= clip.length; ++frame) {
          const float t = static_cast<float>(frame) / 600.0f;
          const cd::Quaternion got = clip.Sample(curve.bone, t).rotation;
          // Sample gets the plain time, while the reference gets the time already mapped by
          // LocalTime, so Sample has to apply the same mapping itself.
          const cd::Quaternion want = AuthoredRotation(curve.rotation, clip.LocalTime(t));
          const std::string where =
              std::string(path) + " " + clip.name + " " + controller->bones()[curve.bone] + " at " + std::to_string(t);
          // Components are compared one by one, which is stricter than comparing poses: q and -q
          // are the same rotation but would fail here. The first mismatch ends the test and
          // reports its clip, bone and time.
          ASSERT_NEAR(got.x, want.x, 1e-5f) << where;
          ASSERT_NEAR(got.y, want.y, 1e-5f) << where;
          ASSERT_NEAR(got.z, want.z, 1e-5f) << where;
          ASSERT_NEAR(got.w, want.w, 1e-5f) << where;
        }
      }
    }
  }
}

}  // namespace
