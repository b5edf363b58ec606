// Contacts of the runner: ropes and turbo pads, the landing check started
// from animation data, and the crown over the leader.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/timers/Timers.h"
#include "runners/CheckGround.h"
#include "tests/runners/RunnerWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;
using runner_test::Runner;
using runner_test::RunnerWorld;

using cd::test::kDt;

// The Animator matters: a rope or pad without one is ignored by the runner. The box is one unit
// deep, so a trigger at z 3 spans 2.5 to 3.5.
GameObject* AddAnimatedTrigger(RunnerWorld& w, const std::string& name, const std::string& tag, float z) {
  GameObject* box = w.AddBox(name, tag, {0, 1, z}, {6, 3, 1}, /*trigger=*/true);
  box->AddComponent<cd::Animator>();
  return box;
}

// The speed is sampled after each frame for eight seconds, and the samples are then walked in
// order: 0.5 inside the rope, 0 on leaving it, 3 again once the stop is over. Crossing one unit at
// 0.5 already takes two seconds, hence the long run.
TEST(MoveHeroContacts, ARopeSlowsStopsAndGivesTheStartSpeedBackForHeroAndOpponent) {
  for (bool isEnemy : {false, true}) {
    SCOPED_TRACE(isEnemy ? "opponent" : "hero");
    RunnerWorld w;
    AddAnimatedTrigger(w, "Rope", "Rope", 3);
    Runner r = w.AddRunner("Runner", 0, 0, 3, isEnemy);

    std::vector<float> speeds;
    for (int i = 0; i < 60 * 8; ++i) {
      w.Step();
      speeds.push_back(r.move->forvardSpeed);
    }
    std::size_t in = 0;
    while (in < speeds.size() && speeds[in] != 0.5f) ++in;
    // Each search can run off the end of the samples, so its index is checked before it is used to
    // read one.
    ASSERT_LT(in, speeds.size()) << "never slowed by the rope";
    std::size_t out = in;
    while (out < speeds.size() && speeds[out] == 0.5f) ++out;
    ASSERT_LT(out, speeds.size());
    EXPECT_FLOAT_EQ(speeds[out], 0.0f) << "stops on leaving";
    std::size_t back = out;
    while (back < speeds.size() && speeds[back] == 0.0f) ++back;
    ASSERT_LT(back, speeds.size());
    EXPECT_FLOAT_EQ(speeds[back], 3.0f);
    // At 60 frames a second 0.3 seconds are 18 frames, and the margin of one and a half frames
    // accepts 17 to 19.
    EXPECT_NEAR((back - out) * kDt, 0.3f, 1.5f * kDt);
    EXPECT_FALSE(runner_test::BoolField(*r.move, "isExitRope"));

    EXPECT_EQ(RunnerWorld::Triggers("Rope", "Play"), 1);
    EXPECT_EQ(RunnerWorld::Triggers("Runner", "Fall"), 1);
    EXPECT_EQ(RunnerWorld::Triggers("Runner", "Run"), 1);
    EXPECT_GT(r.go->position().z, 3.5f) << "through the rope and running on";
  }
}

TEST(MoveHeroContacts, LeavingARopeNeverEnteredStillRestoresTheStartSpeedWithoutStopping) {
  RunnerWorld w;
  GameObject* rope = AddAnimatedTrigger(w, "Rope", "Rope", 30);
  Runner r = w.AddRunner("Hero", 0, 0, 3);
  w.Step();
  r.move->forvardSpeed = 1;
  // The exit is called by hand while the rope at z 30 is still far ahead, so no enter came first.
  // The speed of 1 set above differs from both the stop's 0 and the start speed's 3, which tells
  // the three states apart.
  r.move->OnTriggerExit(rope->GetComponent<cd::Collider>());
  EXPECT_FLOAT_EQ(r.move->forvardSpeed, 1.0f);
  // Ends one frame short of the 0.3 second delay, so the single step after it is the one that must
  // restore the speed.
  w.world.StepSeconds(0.3f - kDt);
  EXPECT_FLOAT_EQ(r.move->forvardSpeed, 1.0f);
  w.Step();
  EXPECT_FLOAT_EQ(r.move->forvardSpeed, 3.0f);
  EXPECT_EQ(RunnerWorld::Triggers("Hero", "Run"), 1);
}

TEST(MoveHeroContacts, ATurboPadPlaysAndLogsForTheHeroOnly) {
  for (bool isEnemy : {false, true}) {
    SCOPED_TRACE(isEnemy ? "opponent" : "hero");
    RunnerWorld w;
    AddAnimatedTrigger(w, "Pad", "Accelerate", 2);
    Runner r = w.AddRunner("Runner", 0, 0, 4, isEnemy);
    RunnerWorld::SwitchOffJumping(r);  // it logs the turbo zone too
    w.world.StepSeconds(1.5f);
    // The zeros expected for the opponent would also hold for one that never reached the pad, so
    // the pass over it is asserted first.
    ASSERT_GT(r.go->position().z, 3.0f);
    EXPECT_EQ(w.world.CountLog("Accel"), isEnemy ? 0 : 1);
    EXPECT_EQ(RunnerWorld::Triggers("Pad", "Play"), isEnemy ? 0 : 1);
    EXPECT_FLOAT_EQ(r.move->forvardSpeed, 4.0f) << "the speed change is the pad's own business";
  }
}

TEST(MoveHeroContacts, ARopeOrPadWithoutAnAnimatorIsIgnoredWholeWithOneError) {
  struct Case {
    const char* tag;
    bool isEnemy;
  };
  for (const Case& c : {Case{"Rope", false}, Case{"Rope", true}, Case{"Accelerate", false}}) {
    SCOPED_TRACE(std::string(c.tag) + (c.isEnemy ? " opponent" : " hero"));
    RunnerWorld w;
    w.AddBox("Bare", c.tag, {0, 1, 3}, {6, 3, 1}, /*trigger=*/true);  // no Animator
    Runner r = w.AddRunner("Runner", 0, 0, 3, c.isEnemy);
    RunnerWorld::SwitchOffJumping(r);  // it logs the turbo zone too
    // A set keeps each distinct speed once, so comparing it with {3} at the end shows that no
    // sampled frame had another speed.
    std::set<float> speeds;
    for (int i = 0; i < 60 * 4; ++i) {
      w.Step();
      speeds.insert(r.move->forvardSpeed);
    }
    ASSERT_GT(r.go->position().z, 4.0f) << "ran through the volume";
    EXPECT_EQ(speeds, std::set<float>{3.0f}) << "neither slowed nor stopped";
    EXPECT_FALSE(runner_test::BoolField(*r.move, "isExitRope"));
    EXPECT_EQ(RunnerWorld::Triggers("Runner", "Fall"), 0);
    EXPECT_EQ(RunnerWorld::Triggers("Runner", "Run"), 0);
    EXPECT_EQ(w.world.CountLog("Accel"), 0);
    int errors = 0;
    for (std::size_t i = 0; i < w.world.logs().size(); ++i) {
      // An exception fails the test with its own text, while plain errors are counted: one is
      // expected for the whole pass through the volume, not one per frame.
      if (w.world.logTypes()[i] == cd::LogType::Exception) ADD_FAILURE() << w.world.logs()[i];
      errors += w.world.logTypes()[i] == cd::LogType::Error;
    }
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(w.world.LogContains("'Bare' (" + std::string(c.tag) + ") has no Animator; the contact is ignored"));
  }
}

// Frames in which a log message was traced.
std::set<std::string> FramesOf(const std::string& message) {
  // The text before the first comma of a trace line is its frame stamp, and the set folds messages
  // of one frame into one entry. The message is quoted with the trace's own function, so escaped
  // characters still match.
  std::set<std::string> frames;
  for (const std::string& line : cd::Trace::Lines()) {
    if (line.find("\"msg\":" + cd::Trace::Quote(message)) == std::string::npos) continue;
    frames.insert(line.substr(0, line.find(',')));
  }
  return frames;
}

// Two checks are started in mid-air over each floor. Ground and Vertical answer both, giving two
// messages and two Run triggers; City answers neither, and both stay registered as updaters.
TEST(MoveHeroContacts, EachLandingCheckFiresOnceOnGroundOrWallTopAndNeverOnOtherFloors) {
  struct Case {
    const char* floorTag;
    bool lands;
  };
  for (const Case& c : {Case{"Ground", true}, Case{"Vertical", true}, Case{"City", false}}) {
    SCOPED_TRACE(c.floorTag);
    RunnerWorld w;
    // Away from the world's ground, along the lane (the lane clamps x).
    w.AddBox("Floor", c.floorTag, {0, -0.5f, -60}, {4, 1, 4});
    Runner r = w.AddRunner("Hero", 0, -60);
    r.go->setPosition({0, 3, -60});
    auto* bridge = w.world.Create("Model")->AddComponent<CheckGround>();
    bridge->_moveHero = r.move;
    w.Step();

    // Once from code and once as an animation event would: by name.
    r.move->OnCheckGround();
    ASSERT_TRUE(bridge->type().Invoke(*bridge, "CheckGroundState", {}));
    w.world.StepSeconds(2.0f);
    // Shows that silence over the City floor is not just a hero still in the air.
    EXPECT_LT(r.go->position().y, 0.5f) << "fell onto the floor";

    EXPECT_EQ(w.world.CountLog("RUNRUN"), c.lands ? 2 : 0);
    EXPECT_EQ(RunnerWorld::Triggers("Hero", "Run"), c.lands ? 2 : 0);
    EXPECT_EQ(cd::Timers::updaterCount(), c.lands ? 0 : 2) << "an unanswered check keeps looking";
    if (c.lands) {
      EXPECT_EQ(FramesOf("RUNRUN").size(), 1u) << "both checks fire in the same frame";
    }
  }
}

// On Top and Right the crown needs the hero more than 0.5 ahead, and exactly 0.5 is not enough. On
// Left and Bottom the comparison runs the other way: the crown shows at 0 and is hidden at 0.5 and
// 1. The world is never stepped, so the direct call to CheckedCrown decides the state.
TEST(MoveHeroCrown, ShownWhileLeadingByMoreThanHalfAUnitOnEachFace) {
  struct Case {
    StateRotation face;
    float d;  // hero minus enemy along the face's comparison axis
    bool shown;
  };
  const Case cases[] = {
      {StateRotation::Top, 1, true},     {StateRotation::Top, 0.5f, false},   {StateRotation::Top, 0, false},
      {StateRotation::Right, 1, true},   {StateRotation::Right, 0.5f, false}, {StateRotation::Right, 0, false},
      {StateRotation::Left, -1, true},   {StateRotation::Left, 0, true},      {StateRotation::Left, 0.5f, false},
      {StateRotation::Left, 1, false},   {StateRotation::Bottom, 0, true},    {StateRotation::Bottom, 0.5f, false},
      {StateRotation::Bottom, 1, false},
  };
  cd::test::TestWorld world;
  GameObject* hero = world.Create("Hero");
  GameObject* enemy = world.Create("Enemy", {3, 0, 7});
  GameObject* crown = world.Create("Crown");
  auto* move = hero->AddComponent<MoveHero>();
  move->hero = hero;
  move->enemy = enemy;
  move->crown = crown;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(runner_test::FaceName(c.face)) + " d=" + std::to_string(c.d));
    bool alongX = c.face == StateRotation::Right || c.face == StateRotation::Left;
    // The offset is taken from the enemy at (3, 0, 7) along one axis: Right with d 1 puts the hero
    // at (4, 0, 7). The other coordinates are equal, so a comparison along the wrong axis would
    // see no lead.
    hero->setPosition(enemy->position() + (alongX ? Vector3(c.d, 0, 0) : Vector3(0, 0, c.d)));
    move->stateRotation = c.face;
    // Starts from the opposite state, so a call that changes nothing cannot pass.
    crown->SetActive(!c.shown);
    move->CheckedCrown();
    EXPECT_EQ(crown->activeSelf(), c.shown);
  }
}

}  // namespace
