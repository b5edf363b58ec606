// Face-change triggers: what a runner is handed on entry (face, lane limits,
// look-target anchor, heading), who is handed over, and the turn's timeline.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/math/Quaternion.h"
#include "tests/runners/RunnerWorld.h"
#include "track/OnTrigger.h"

namespace {

using cd::GameObject;
using cd::Quaternion;
using cd::Vector3;
using runner_test::Runner;
using runner_test::RunnerWorld;

// A trigger volume around the runner's start, so that it is entered on the
// first physics step.
constexpr Vector3 kTriggerAt{2, 0, 7};
// Around its centre this spans x -3 to 7 and z 1 to 13, which takes in the runner at x 1, z 4. The
// centre's x and z differ from the runner's, so the anchor checks can tell whose coordinate was
// used.
constexpr Vector3 kTriggerSize{10, 4, 12};
constexpr float kRunnerX = 1;  // inside the start lane, which clamps x to -1.5..1.5
constexpr float kRunnerZ = 4;

OnTrigger* AddFaceTrigger(RunnerWorld& w, StateRotation face) {
  GameObject* box = w.AddBox("Turn", "Untagged", kTriggerAt, kTriggerSize, /*trigger=*/true);
  auto* trigger = box->AddComponent<OnTrigger>();
  trigger->stateRotation = face;
  return trigger;
}

TEST(OnTrigger, HandsTheRunnerItsFaceLimitsAnchorAndHeading) {
  struct Case {
    StateRotation face;
    float offset;
    float xMin, xMax;
    float heading;
    bool anchorAcrossZ;  // OffsetPlayer takes the trigger's z, else its x
  };
  // The lane limits are the trigger's own coordinate across the face, minus and plus the runner's
  // offset: Top takes x, 2 - 1.5 = 0.5 to 3.5, and the last case takes z, 7 - 0.25 = 6.75 to 7.25.
  const Case cases[] = {
      {StateRotation::Top, 1.5f, 0.5f, 3.5f, 0, false},      {StateRotation::Right, 1.5f, 5.5f, 8.5f, 90, true},
      {StateRotation::Left, 1.5f, 5.5f, 8.5f, -90, true},    {StateRotation::Bottom, 1.5f, 0.5f, 3.5f, 180, false},
      {StateRotation::Right, 0.25f, 6.75f, 7.25f, 90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(runner_test::FaceName(c.face));
    RunnerWorld w;
    AddFaceTrigger(w, c.face);
    Runner r = w.AddRunner("Hero", kRunnerX, kRunnerZ);
    // Set before the first step, because the limits are worked out from it on entry.
    r.move->offset = c.offset;
    w.Step(3);

    EXPECT_EQ(r.move->stateRotation, c.face);
    EXPECT_FLOAT_EQ(r.move->XMin(), c.xMin);
    EXPECT_FLOAT_EQ(r.move->XMax(), c.xMax);
    Vector3 anchor = r.move->OffsetPlayer();
    if (c.anchorAcrossZ) {
      EXPECT_NEAR(anchor.x, kRunnerX, 0.05f);
      EXPECT_FLOAT_EQ(anchor.z, kTriggerAt.z);
    } else {
      EXPECT_FLOAT_EQ(anchor.x, kTriggerAt.x);
      EXPECT_NEAR(anchor.z, kRunnerZ, 0.05f);
    }
    EXPECT_NEAR(anchor.y, runner_test::kRestY, 0.05f);
    EXPECT_EQ(w.world.CountLog("Hero"), 1) << "the entering object's name";

    w.world.StepSeconds(0.5f);
    // The turn takes several frames, so the heading is checked only after another half second, and
    // as an angle, which leaves room for small rounding.
    EXPECT_LT(Quaternion::Angle(r.go->rotation(), Quaternion::Euler(0, c.heading, 0)), 0.5f);
    EXPECT_EQ(w.world.CountLog("Hero"), 1) << "staying inside is no new entry";
  }
}

TEST(OnTrigger, OnlyPlayerTaggedCollidersCountAndARunnerlessOneIsOnlyLogged) {
  RunnerWorld w;
  AddFaceTrigger(w, StateRotation::Right);
  Runner stranger = w.AddRunner("Stranger", kRunnerX, kRunnerZ);
  stranger.go->setTag("Enemy");
  // The prop has the right tag but no MoveHero, and it is kinematic so that gravity does not pull
  // it out of the volume.
  GameObject* prop = w.world.Create("Prop", {0, 1, 8});
  prop->setTag("Player");
  prop->AddComponent<cd::Rigidbody>()->setKinematic(true);
  prop->AddComponent<cd::SphereCollider>();
  w.Step(3);

  EXPECT_EQ(w.world.CountLog("Stranger"), 0);
  // The stranger stands where a tagged runner would be turned, so the unchanged face and the start
  // limit of 1.5 come down to its tag.
  EXPECT_EQ(stranger.move->stateRotation, StateRotation::Top);
  EXPECT_FLOAT_EQ(stranger.move->XMax(), 1.5f);
  EXPECT_EQ(w.world.CountLog("Prop"), 1);
}

TEST(OnTrigger, AFaceNumberOutsideTheTrackIsPassedOnAndNothingElse) {
  RunnerWorld w;
  AddFaceTrigger(w, static_cast<StateRotation>(7));
  Runner r = w.AddRunner("Hero", kRunnerX, kRunnerZ);
  w.Step(30);
  EXPECT_EQ(static_cast<int>(r.move->stateRotation), 7);
  // The face is stored unchecked, while the limits stay those of the start lane and the anchor
  // stays zero, as 7 matches none of the four faces.
  EXPECT_FLOAT_EQ(r.move->XMin(), -1.5f);
  EXPECT_FLOAT_EQ(r.move->XMax(), 1.5f);
  EXPECT_EQ(r.move->OffsetPlayer(), Vector3::zero());
  EXPECT_EQ(w.world.engine().routines().count(), 0u);
}

TEST(OnTrigger, TheTurnWritesItsStartFirstAndSnapsToTheTargetLast) {
  cd::test::TestWorld world;
  auto* trigger = world.Create("Turn")->AddComponent<OnTrigger>();
  GameObject* turned = world.Create("Turned");
  const Quaternion start = Quaternion::Euler(0, 10, 0);
  const Quaternion end = Quaternion::Euler(0, 100, 0);
  turned->setRotation(start);
  world.Step(1, 0.1f);  // frames of 0.1 s from here on

  trigger->StartRoutine(trigger->LerpFunction(end, turned, 0.3f));
  // Each fraction is checked before the next step: 0.1 s frames in a 0.3 s turn give 0, 1/3 and
  // 2/3, so the heading goes from 10 through roughly 40 and 70 degrees before it reaches 100.
  const float fractions[] = {0.0f, 1.0f / 3, 2.0f / 3};
  for (float f : fractions) {
    SCOPED_TRACE(f);
    Quaternion expected = Quaternion::Lerp(start, end, f);
    Quaternion got = turned->rotation();
    EXPECT_LT(Quaternion::Angle(got, expected), 0.01f);
    EXPECT_NE(got, end);
    world.Step(1, 0.1f);
  }
  EXPECT_EQ(turned->rotation(), end) << "the fourth frame snaps to the target exactly";
  EXPECT_EQ(world.engine().routines().count(), 0u);
}

}  // namespace
