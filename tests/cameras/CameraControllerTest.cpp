/*
 * Checks how CameraController moves a camera relative to a runner, depending on the track face the
 * runner is on. Each test builds a FollowRig, steps the world once so that the controller takes
 * its start offset, then writes the runner's face by hand and steps again. Poses are compared in
 * the local space of the shared parent. The first step has to come before the face changes or the
 * camera is moved, since the expected positions all build on the offset taken there.
 */
#include <gtest/gtest.h>

#include "cameras/CameraController.h"
#include "runners/MoveHero.h"
#include "tests/cameras/RailWorld.h"

using namespace camera_test;

namespace {

// A runner and a camera under one parent, placed so that the start offset is
// `offset`. The runner's controller is switched off: only its face is read.
struct FollowRig {
  explicit FollowRig(Vector3 offset, Vector3 runnerAt = {2, 0, 30}) {
    // The parent sits away from the origin, so a mix-up of world and local positions would show as
    // an error of 100 in x.
    GameObject* track = world.Create("Track", {100, 0, 0});
    runner = world.Create("Hero");
    runner->SetParent(track, false);
    runner->setLocalPosition(runnerAt);
    hero = runner->AddComponent<MoveHero>();
    hero->setEnabled(false);
    camera = world.Create("Camera");
    camera->SetParent(track, false);
    camera->setLocalPosition(runnerAt + offset);
    follow = camera->AddComponent<CameraController>();
    follow->target = cd::Ref<GameObject>(runner);
  }

  cd::test::TestWorld world;
  GameObject* runner = nullptr;
  MoveHero* hero = nullptr;
  GameObject* camera = nullptr;
  CameraController* follow = nullptr;
};

TEST(CameraController, TakesTheOffsetOnStartAndLeavesTheCameraAloneOnTop) {
  FollowRig rig({1, 3, -5});
  // Set before the first step, so the check below proves that starting overwrites it.
  rig.follow->target_Offset = {9, 9, 9};  // a scene value is replaced
  const Vector3 placed = rig.camera->localPosition();
  rig.world.Step(50, 0.02f);
  ExpectNear(rig.follow->target_Offset, {1, 3, -5}, 1e-5f);
  // Compared exactly, without a tolerance: on top even a slight easing drift would fail.
  EXPECT_EQ(rig.camera->localPosition(), placed);
  EXPECT_EQ(rig.camera->localRotation(), Quaternion::identity());
}

struct OffsetCase {
  const char* name;
  StateRotation face;
  Vector3 offset;
  Vector3 rearranged;
  float yaw;
};

TEST(CameraController, RearrangesTheOffsetAndYawPerFace) {
  // Right swaps x and z, so {1, 3, -5} becomes {-5, 3, 1}; left swaps and negates them, bottom
  // only negates them. Height stays 3 throughout.
  const OffsetCase cases[] = {
      {"right", StateRotation::Right, {1, 3, -5}, {-5, 3, 1}, 90},
      {"left", StateRotation::Left, {1, 3, -5}, {5, 3, -1}, -90},
      {"bottom", StateRotation::Bottom, {1, 3, -5}, {-1, 3, 5}, -180},
      {"right, straight behind", StateRotation::Right, {0, 3, -5}, {-5, 3, 0}, 90},
      {"bottom, straight behind", StateRotation::Bottom, {0, 3, -5}, {0, 3, 5}, -180},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    FollowRig rig(c.offset);
    rig.world.Step(1, 0);  // start: offset taken
    rig.hero->stateRotation = c.face;
    // A physics step of 1/4 s closes both gaps in one step.
    rig.world.engine().time().fixedDeltaTime = 0.25f;
    // At 0.02 s the shares are 12 % and 8 %, that is 6 and 4 per second; over 0.25 s they come to
    // 1.5 and 1, enough to reach the goal.
    rig.world.Step(1, 0.25f);
    ExpectNear(rig.camera->localPosition(), Vector3(2, 0, 30) + c.rearranged, 1e-5f);
    EXPECT_LT(Quaternion::Angle(rig.camera->localRotation(), Quaternion::Euler(26.416f, c.yaw, 0)), 0.01f);
  }
}

TEST(CameraController, EasesByAShareOfTheGapPerPhysicsStep) {
  FollowRig rig({0, 3, -5});
  rig.world.Step(1, 0);
  rig.hero->stateRotation = StateRotation::Right;
  const Vector3 from = rig.camera->localPosition();
  const Vector3 goal = Vector3(2, 0, 30) + Vector3(-5, 3, 0);
  rig.world.Step(1, 0.02f);  // one step: 12 % of the way, 8 % of the turn
  ExpectNear(rig.camera->localPosition(), from + (goal - from) * 0.12f, 1e-4f);
  // The blend starts at identity because the camera has not turned before this step.
  const Quaternion expected = Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(26.416f, 90, 0), 0.08f);
  EXPECT_LT(Quaternion::Angle(rig.camera->localRotation(), expected), 0.01f);

  // Back on top: it stays where the last step left it.
  rig.hero->stateRotation = StateRotation::Top;
  const Vector3 left = rig.camera->localPosition();
  rig.world.Step(20, 0.02f);
  EXPECT_EQ(rig.camera->localPosition(), left);

  // A step of 1/6 s snaps the position, not yet the rotation.
  rig.hero->stateRotation = StateRotation::Left;
  // 6 x 1/6 is a full share for the position, but 4 x 1/6 leaves a third of the rotation blend
  // open.
  rig.world.engine().time().fixedDeltaTime = 1.0f / 6.0f;
  rig.world.Step(1, 1.0f / 6.0f);
  ExpectNear(rig.camera->localPosition(), Vector3(2, 0, 30) + Vector3(5, 3, 0), 1e-5f);
  EXPECT_GT(Quaternion::Angle(rig.camera->localRotation(), Quaternion::Euler(26.416f, -90, 0)), 1.0f);
}

TEST(CameraController, MissingTargetDoesNothingAndATargetWithoutRunnerFails) {
  FollowRig rig({0, 3, -5});
  rig.world.Step(1, 0);
  GameObject* plain = rig.world.Create("Plain", {7, 7, 7});
  rig.follow->target = cd::Ref<GameObject>(plain);
  const Vector3 placed = rig.camera->localPosition();
  rig.world.Step(1, 0.02f);
  // The failure arrives as a log line; it does not escape from Step.
  EXPECT_TRUE(rig.world.LogContains("has no MoveHero"));
  EXPECT_EQ(rig.camera->localPosition(), placed);

  // Drops the failure logged above, so the empty log below speaks for the null target alone.
  rig.world.ClearLog();
  rig.follow->target = nullptr;
  rig.world.Step(5, 0.02f);
  EXPECT_TRUE(rig.world.logs().empty());
  EXPECT_EQ(rig.camera->localPosition(), placed);
}

}  // namespace
