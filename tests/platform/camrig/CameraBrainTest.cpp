/*
 * Steps a world with a camera, its brain and several rigs, and checks where the camera ends up.
 * Rigs are switched by activity, enabled state and priority; the brain picks one as live, blends
 * towards it and writes position, rotation and field of view to the camera. The expected positions
 * are worked out from the runner's position plus the rig's offset. The step lengths are part of
 * each expectation, because damping and blending depend on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/camrig/CamRigSystem.h"
#include "platform/camrig/CameraBrain.h"
#include "platform/camrig/CameraRig.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::CameraBrain;
using cd::CameraRig;
using cd::GameObject;
using cd::Quaternion;
using cd::Vector3;

// With a tolerance of 0 the values must be equal, which the tests use where the camera must not be
// moved at all.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// A main camera with a brain, a runner to film and two rigs on it: the main
// follow rig and a cinematic one, as a level scene has them.
class Rigs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runner has to exist before AddRig is called, which stores references to it.
    runner = world.Create("Hero", {0, 0, 10});
    mainRig = AddRig("MainCamRig", cd::RigKind::Follow, {0, 4, -7}, 60);
    secondRig = AddRig("SecondCamRig", cd::RigKind::Cinematic, {0, 4, -7}, 75);
    secondRig->gameObject()->SetActive(false);
    // Far from the goal of either rig, so a camera that was never placed is easy to tell from one
    // that was.
    camObject = world.Create("Main Camera", {50, 50, 50});
    camObject->setTag("MainCamera");
    camera = camObject->AddComponent<cd::Camera>();
    brain = camObject->AddComponent<CameraBrain>();
  }

  CameraRig* AddRig(const std::string& name, cd::RigKind kind, Vector3 offset, float fov) {
    CameraRig* rig = world.Create(name)->AddComponent<CameraRig>();
    rig->kind = kind;
    rig->follow = cd::Ref<GameObject>(runner);
    rig->lookAt = cd::Ref<GameObject>(runner);
    rig->offset = offset;
    rig->fieldOfView = fov;
    return rig;
  }

  // Zero when the camera looks straight at the runner's position.
  float AngleToRunner() const {
    return Vector3::Angle(camObject->forward(), runner->position() - camObject->position());
  }

  cd::test::TestWorld world;
  GameObject* runner = nullptr;
  CameraRig* mainRig = nullptr;
  CameraRig* secondRig = nullptr;
  GameObject* camObject = nullptr;
  cd::Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
};

TEST_F(Rigs, TheBrainPlacesTheCameraFromTheActiveRig) {
  world.Step(1, 1.0f / 60.0f);
  ExpectNear(camObject->position(), {0, 4, 3});  // a rig that just went live lands on its goal
  EXPECT_LT(AngleToRunner(), 0.05f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
  EXPECT_EQ(brain->liveRig(), mainRig);
  // The second rig's object is inactive, so only the main rig is counted.
  EXPECT_EQ(world.engine().System<cd::CamRigSystem>().count(), 1u);  // registered on enable, no search
}

TEST_F(Rigs, AFollowRigClosesAShareOfTheGapPerSecond) {
  // This first step lands on the goal, so the damping below starts from a known place, z = 3.
  world.Step(1, 0.1f);
  runner->setPosition({0, 0, 20});
  world.Step(1, 0.1f);  // damping 4: 40 % of the 10-unit gap
  // The goal is z = 20 - 7 = 13. In 0.1 s damping 4 closes 4 * 0.1 = 0.4 of the way from 3, giving
  // 7.
  ExpectNear(camObject->position(), {0, 4, 7});
  EXPECT_LT(AngleToRunner(), 0.05f);

  mainRig->damping = 0;  // no damping: locked on
  world.Step(1, 0.1f);
  ExpectNear(camObject->position(), {0, 4, 13});

  mainRig->offsetInTargetSpace = true;
  runner->setEulerAngles({0, 90, 0});
  world.Step(1, 0.1f);
  // Turned by the runner's yaw of 90 degrees, the offset's 7 units back along z become 7 units
  // along negative x.
  ExpectNear(camObject->position(), {-7, 4, 20});
}

TEST_F(Rigs, SwitchingRigsBlendsForBlendTimeEvenWhileTheGameIsFrozen) {
  world.Step(1, 0.1f);
  const Vector3 from = camObject->position();
  cd::Time::setTimeScale(0);  // the level waits behind the tap-to-play overlay
  mainRig->gameObject()->SetActive(false);
  secondRig->gameObject()->SetActive(true);
  // The cinematic framing: half again as far, at the start of its sway.
  const Vector3 to = Vector3(0, 0, 10) + Vector3(0, 4, -7) * 1.5f;

  // The time scale is 0, so the blend has to run on unscaled time.
  world.Step(1, 0.25f);  // halfway through the 0.5 s blend
  EXPECT_TRUE(brain->blending());
  EXPECT_EQ(brain->liveRig(), secondRig);
  // The blend goes from (0, 4, 3) to (0, 6, -0.5), so halfway is (0, 5, 1.25). The field of view
  // is midway between 60 and 75.
  ExpectNear(camObject->position(), from + (to - from) * 0.5f);
  EXPECT_NEAR(camera->fieldOfView, 67.5f, 1e-3f);

  world.Step(1, 0.25f);
  EXPECT_FALSE(brain->blending());
  ExpectNear(camObject->position(), to);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 75.0f);
  EXPECT_LT(AngleToRunner(), 0.05f);
}

TEST_F(Rigs, TheHighestPriorityWinsAndTheLatestAmongEquals) {
  secondRig->gameObject()->SetActive(true);
  world.Step(1, 0.1f);
  EXPECT_EQ(brain->liveRig(), secondRig);  // same priority, enabled later
  mainRig->priority = 20;
  world.Step(1, 0.1f);
  EXPECT_EQ(brain->liveRig(), mainRig);
  // Disabling the component alone is enough to take the rig out of the choice, though its object
  // stays active.
  mainRig->setEnabled(false);
  world.Step(1, 0.1f);
  EXPECT_EQ(brain->liveRig(), secondRig);
  EXPECT_EQ(world.engine().System<cd::CamRigSystem>().count(), 1u);
}

TEST_F(Rigs, ACinematicRigOrbitsSlightly) {
  mainRig->gameObject()->SetActive(false);
  secondRig->gameObject()->SetActive(true);
  // Damping and blend time are set to 0 so that the camera shows the rig's goal itself, not a
  // position on the way to it.
  secondRig->damping = 0;
  brain->blendTime = 0;
  // A step of no length makes the rig live at the start of its sway, so the next step covers
  // exactly a quarter period.
  world.Step(1, 0.0f);
  world.Step(1, secondRig->orbitPeriod / 4);  // a quarter sway: the full orbitDegrees
  const Vector3 fromRunner = camObject->position() - runner->position();
  const float yaw = std::atan2(fromRunner.x, fromRunner.z) * 180.0f / 3.14159265f;
  // The offset lies behind the runner, at yaw 180, and the sway is added to that. DeltaAngle is
  // needed because atan2 jumps from 180 to -180 there.
  EXPECT_NEAR(cd::Mathf::DeltaAngle(yaw, 180.0f + secondRig->orbitDegrees), 0.0f, 1e-2f);
  EXPECT_LT(AngleToRunner(), 0.05f);
}

TEST_F(Rigs, ADisabledBrainLeavesTheCameraAloneAndBlendsBackWhenEnabled) {
  world.Step(1, 0.1f);
  brain->setEnabled(false);
  camObject->setPosition({30, 1, 0});  // something else owns the camera now
  camObject->setRotation(Quaternion::Euler(0, 45, 0));
  camera->fieldOfView = 40;
  world.Step(10, 0.1f);
  ExpectNear(camObject->position(), {30, 1, 0}, 0);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);

  brain->setEnabled(true);
  world.Step(1, 0.1f);  // no jump back: a fifth of the blend
  // Eased share of the blend: 0.1 s of 0.5 s is 0.2, which becomes 0.04 * 2.6 = 0.104. So x goes
  // from 30 to 26.88.
  const float s = 0.2f * 0.2f * (3 - 2 * 0.2f);
  ExpectNear(camObject->position(), Vector3(30, 1, 0) + (Vector3(0, 4, 3) - Vector3(30, 1, 0)) * s);
  // Together with the step above this is 0.6 s, more than the blend time of 0.5 s, so the camera
  // is back on the rig's goal.
  world.Step(5, 0.1f);
  ExpectNear(camObject->position(), {0, 4, 3});
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(Rigs, WithNoRigTheCameraStaysWhereItIs) {
  mainRig->gameObject()->SetActive(false);
  world.Step(3, 0.1f);
  ExpectNear(camObject->position(), {50, 50, 50}, 0);
  // With no rig left the live rig is null, so callers have to check it.
  EXPECT_EQ(brain->liveRig(), nullptr);
}

TEST_F(Rigs, AStaticRigPlacesTheCameraWhereItsObjectIs) {
  // This rig has no target and keeps its default kind, so its own object supplies both position
  // and rotation.
  CameraRig* fixed = world.Create("Fixed", {1, 2, 3})->AddComponent<CameraRig>();
  fixed->gameObject()->setEulerAngles({10, 20, 0});
  fixed->priority = 99;
  brain->blendTime = 0;
  world.Step(1, 0.1f);
  ExpectNear(camObject->position(), {1, 2, 3}, 0);
  EXPECT_LT(Quaternion::Angle(camObject->rotation(), Quaternion::Euler(10, 20, 0)), 0.01f);
}

}  // namespace
