/*
 * Feeds controller texts straight to Parse and checks both outcomes: a broken text must end in a
 * DataError that tells where and why, and a good one must come out as linked states, transitions
 * and clips. The broken texts sit in one table that a single parameterised test runs through. No
 * scene or animator is involved, since the text is passed in and the path serves as the file name
 * in the messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Errors.h"

namespace {

struct BadCase {
  const char* name;
  const char* text;
  // Some cases stop after the line or after the file name, and so pin down only what the prefix
  // spells out.
  const char* where;   // "FILE:LINE:COLUMN" prefix of the message
  const char* reason;  // part of the message
};

class ControllerErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ControllerErrorTest, NamesFileLineAndWhatIsWrong) {
  const BadCase& c = GetParam();
  try {
    cd::AnimatorController::Parse(c.text, "assets/animators/Bad.yaml");
    // Reached only if Parse accepts the bad text. An exception of another type passes the catch
    // and fails the test too.
    FAIL() << "no error";
  } catch (const cd::DataError& e) {
    std::string what = e.what();
    // rfind with start 0 can match only at index 0, so this asks for a prefix, not for a hit
    // somewhere in the message.
    EXPECT_EQ(what.rfind(c.where, 0), 0u) << what;
    EXPECT_NE(what.find(c.reason), std::string::npos) << what;
  }
}

// Lines and columns count from 1: in UnknownDefault, "defaultState: " takes 14 characters, so the
// bad value C is at 1:15. In KeysOutOfOrder the rotation list is on the sixth line, and its key at
// 0.2 follows one at 0.5. The name of each case becomes part of a test name, so it must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ControllerErrorTest,
    ::testing::Values(
        BadCase{"NoStates", "parameters: {triggers: [Run]}\n", "assets/animators/Bad.yaml:1:1", "'states:'"},
        BadCase{"UnknownKey", "states: [{name: A}]\nstate: x\n", "assets/animators/Bad.yaml:2:1",
                "unknown controller key 'state'"},
        BadCase{"UnknownTrigger", "states: [{name: A}, {name: B}]\ntransitions: [{from: A, to: B, trigger: Go}]\n",
                "assets/animators/Bad.yaml:2:", "no trigger 'Go'"},
        BadCase{"BoolUsedAsTrigger",
                "parameters: {bools: [Go]}\nstates: [{name: A}, {name: B}]\n"
                "transitions: [{from: A, to: B, trigger: Go}]\n",
                "assets/animators/Bad.yaml:3:", "no trigger 'Go'"},
        BadCase{"UnknownTarget", "states: [{name: A}]\ntransitions: [{from: any, to: B, exitTime: 1}]\n",
                "assets/animators/Bad.yaml:2:", "no state named 'B'"},
        BadCase{"TransitionThatWouldAlwaysFire", "states: [{name: A}, {name: B}]\ntransitions: [{from: A, to: B}]\n",
                "assets/animators/Bad.yaml:2:", "needs a condition or an exit time"},
        BadCase{"UnknownDefault", "defaultState: C\nstates: [{name: A}]\n", "assets/animators/Bad.yaml:1:15",
                "default state 'C'"},
        BadCase{"UnknownClip", "states: [{name: A, clip: Walk}]\n",
                "assets/animators/Bad.yaml:1:", "no clip named 'Walk'"},
        BadCase{"UnknownBehaviour", "states: [{name: A, behaviours: [{type: Nope}]}]\n",
                "assets/animators/Bad.yaml:1:", "unknown state behaviour 'Nope'"},
        BadCase{"KeysOutOfOrder",
                "states: [{name: A}]\nclips:\n  Run:\n    bones:\n      Arm:\n        rotation: [[0.5, [0, 0, 0]], "
                "[0.2, [1, 0, 0]]]\n",
                "assets/animators/Bad.yaml:6:", "clip 'Run': bone 'Arm': key times must rise"},
        BadCase{"BadKeyValue",
                "states: [{name: A}]\nclips:\n  Run:\n    bones:\n      Arm: {rotation: [[0, [0, 0]]]}\n",
                "assets/animators/Bad.yaml:5:", "expected [x, y, z]"},
        BadCase{"EventPastTheEnd",
                "states: [{name: A}]\nclips:\n  Run:\n    length: 1\n    events: [{time: 2, function: StepL}]\n",
                "assets/animators/Bad.yaml:5:", "outside the clip"},
        BadCase{"ClipWithoutLength", "states: [{name: A}]\nclips:\n  Run: {loop: true}\n",
                "assets/animators/Bad.yaml:3:", "needs 'length:'"},
        BadCase{"DuplicateState", "states: [{name: A}, {name: A}]\n", "assets/animators/Bad.yaml:1:", "declared twice"},
        BadCase{"NotYaml", "states: [\n", "assets/animators/Bad.yaml:", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AnimatorController, ReadsParametersStatesTransitionsAndClips) {
  auto c = cd::AnimatorController::Parse(R"(
parameters:
  triggers: [Run]
  bools: {Climbing: true}
defaultState: B
states:
  - {name: A, clip: Walk, speed: 2}
  - {name: B}
transitions:
  - {from: any, to: A, trigger: Run, duration: 0.25}
  - {from: A, to: B, exitTime: 0.5, conditions: [{bool: Climbing, value: false}]}
clips:
  Walk:
    loop: true
    bones:
      Foot: {position: [[0, [0, 0, 0]], [0.8, [0, 1, 0]]]}
)",
                                         "x.yaml");
  // States are numbered in the order they are listed, so B is 1.
  EXPECT_EQ(c->defaultState(), 1);
  ASSERT_EQ(c->parameters().size(), 2u);
  // The trigger Run comes first, so index 1 is the bool Climbing, declared with the value true.
  EXPECT_TRUE(c->parameters()[1].defaultValue);
  EXPECT_FLOAT_EQ(c->states()[0].speed, 2.0f);
  ASSERT_EQ(c->anyStateTransitions().size(), 1u);
  ASSERT_EQ(c->states()[0].transitions.size(), 1u);
  // A state holds indices into the controller's transition list, not the transitions themselves.
  const cd::AnimatorTransition& t = c->transitions()[c->states()[0].transitions[0]];
  EXPECT_FLOAT_EQ(t.exitTime, 0.5f);
  ASSERT_EQ(t.conditions.size(), 1u);
  EXPECT_FALSE(t.conditions[0].value);
  const cd::AnimationClip* walk = c->FindClip("Walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_FLOAT_EQ(walk->length, 0.8f);  // from its last key
  EXPECT_TRUE(walk->loop);
  // 0.4 s is halfway between the keys at 0 and 0.8, so y is half of 1.
  EXPECT_NEAR(walk->Sample(0, 1.2).offset.y, 0.5f, 1e-5f);  // wrapped to 0.4 s
}

}  // namespace
