#include <gtest/gtest.h>

#include "cameras/MoverCamera.h"
#include "platform/camrig/CameraBrain.h"
#include "platform/camrig/CameraRig.h"
#include "tests/cameras/RailWorld.h"

using namespace camera_test;

namespace {

// The closing shot: the brain places the main camera from its rig during the
// race; the finish disables the brain and starts the rail camera, which then
// owns the pose.
TEST(HandOver, TheRailCameraOwnsThePoseOnceTheBrainIsDisabled) {
  cd::test::TestWorld world;
  GameObject* hero = world.Create("Hero", {0, 0, 10});
  auto* rig = world.Create("MainCamRig")->AddComponent<cd::CameraRig>();
  rig->follow = cd::Ref<GameObject>(hero);
  rig->lookAt = cd::Ref<GameObject>(hero);
  Rail* rail = AddRail(world, {{-5, 2, 10}, {5, 2, 10}}, false);
  GameObject* camObject = world.Create("Main Camera");
  auto* brain = camObject->AddComponent<cd::CameraBrain>();
  auto* railCamera = camObject->AddComponent<MoverCamera>();
  railCamera->rail = cd::Ref<Rail>(rail);
  world.Step(1, 0.1f);
  const Vector3 rigPose = Vector3(0, 4, 3);
  ExpectNear(camObject->position(), rigPose);  // idle rail camera: the rig has the camera

  // Started while the brain still runs, the brain's late step wins.
  railCamera->lookAt = cd::Ref<GameObject>(hero);
  railCamera->setIsCompleted(false);
  world.Step(1, 0.1f);
  ExpectNear(camObject->position(), rigPose);

  brain->setEnabled(false);
  world.Step(1, 0.1f);
  ExpectNear(camObject->position(), rail->LinearPosition(railCamera->CurrentSeg(), railCamera->Transition()));
  EXPECT_GT(camObject->position().x, -5.0f);
  EXPECT_LT(AngleTo(*camObject, hero->position()), 0.01f);
  const float x = camObject->position().x;
  world.Step(1, 0.1f);
  EXPECT_NEAR(camObject->position().x - x, 0.25f, 1e-4f);
  EXPECT_TRUE(world.logs().empty());
}

}  // namespace
