#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cameras/Cam.h"
#include "platform/anim/AnimationCurve.h"
#include "platform/core/Asset.h"
#include "platform/core/Errors.h"
#include "platform/input/InputEvents.h"
#include "platform/math/Mathf.h"
#include "tests/cameras/RailWorld.h"

using namespace camera_test;

namespace {

const std::vector<std::string> kAllFour = {"Starting rotation...", "Rotation done!", "Starting movement...",
                                           "Movement done!"};

// A camera at the origin and an end point "End" with its look-at object
// "EndLookAt". Linear curves unless a test says otherwise; one frame of 0.1 s
// has run, so the frame time a request sees is 0.1 s.
class ScriptedMove : public ::testing::Test {
 protected:
  void SetUp() override {
    camObject = world.Create("Camera", {0, 0, 0});
    end = world.Create("End", {0, 0, 10});
    endLookAt = world.Create("EndLookAt", {0, 0, 20});
    cam = camObject->AddComponent<Cam>();
    cam->endObj = cd::Ref<GameObject>(end);
    cam->rotationCurve = Linear();
    cam->movementCurve = Linear();
    world.Step(1, 0.1f);
  }

  static std::shared_ptr<cd::AnimationCurve> Linear() {
    return std::make_shared<cd::AnimationCurve>(cd::AnimationCurve::Linear(0, 0, 1, 1));
  }

  void PressSpace() {
    cd::InputEvent down;
    down.kind = cd::InputEventKind::KeyDown;
    down.key = cd::Key::Space;
    cd::InputService::Push(down);
    world.Step(1, 0.1f);
    cd::InputEvent up = down;
    up.kind = cd::InputEventKind::KeyUp;
    cd::InputService::Push(up);
  }

  float Yaw() const { return camObject->eulerAngles().y; }

  cd::test::TestWorld world;
  GameObject* camObject = nullptr;
  GameObject* end = nullptr;
  GameObject* endLookAt = nullptr;
  Cam* cam = nullptr;
};

TEST_F(ScriptedMove, TurnsTheShortWayRound) {
  camObject->setEulerAngles({0, 350, 0});
  end->setPosition({0, 0, 0});  // no travel: only the turn shows
  const float tenDegrees = 10.0f * cd::Mathf::Deg2Rad;
  endLookAt->setPosition({10 * std::sin(tenDegrees), 0, 10 * std::cos(tenDegrees)});
  world.ClearLog();

  cam->MoveAndRotateCamera(nullptr, nullptr);
  EXPECT_NEAR(cd::Mathf::DeltaAngle(Yaw(), 352.0f), 0.0f, 1e-2f);  // first step at once: +20 x 0.1
  world.Step(1, 0.1f);                                             // the end of that frame: 0.2
  EXPECT_NEAR(cd::Mathf::DeltaAngle(Yaw(), 354.0f), 0.0f, 1e-2f);
  world.Step(4, 0.1f);  // 0.3 to 0.6: through north, not back through south
  EXPECT_NEAR(cd::Mathf::DeltaAngle(Yaw(), 2.0f), 0.0f, 1e-2f);
  world.Step(20, 0.1f);
  EXPECT_NEAR(cd::Mathf::DeltaAngle(Yaw(), 10.0f), 0.0f, 1e-2f);
  EXPECT_EQ(world.logs(), kAllFour);
}

TEST_F(ScriptedMove, DurationsOfZeroOrLessFinishWithinTheRequest) {
  cam->rotationDuration = 0.0f;
  cam->movementDuration = -1.0f;
  endLookAt->setPosition({10, 0, 10});
  world.ClearLog();
  cam->MoveAndRotateCamera(nullptr, nullptr);
  EXPECT_EQ(world.logs(), kAllFour);
  ExpectNear(camObject->position(), {0, 0, 10}, 1e-6f);
  EXPECT_LT(AngleTo(*camObject, endLookAt->position()), 1e-3f);
}

TEST_F(ScriptedMove, ZeroRotationTravelsInTheSameStepAndFollowsAMovingEnd) {
  cam->rotationDuration = 0.0f;
  world.ClearLog();
  cam->MoveAndRotateCamera(nullptr, nullptr);
  EXPECT_EQ(world.logs(), std::vector<std::string>(kAllFour.begin(), kAllFour.begin() + 3));
  ExpectNear(camObject->position(), {0, 0, 1});  // 0.1 of the way at once

  end->setPosition({10, 0, 10});  // the end point moves: each step blends towards where it is now
  world.Step(1, 0.1f);
  ExpectNear(camObject->position(), {2, 0, 2});
  world.Step(1, 0.1f);
  ExpectNear(camObject->position(), {3, 0, 3});
  EXPECT_LT(AngleTo(*camObject, endLookAt->position()), 1e-3f);  // faces the look-at while it travels
  world.Step(20, 0.1f);
  ExpectNear(camObject->position(), {10, 0, 10}, 1e-6f);
  EXPECT_EQ(world.CountLog("Movement done!"), 1);
}

TEST_F(ScriptedMove, AnOvershootingCurveSwingsPastTheTargetAngle) {
  cam->rotationCurve = cd::AssetCache::Load<cd::AnimationCurve>("curves/Overshoot.yaml");
  end->setPosition({0, 0, 0});
  endLookAt->setPosition({10, 0, 0});  // a quarter turn to the right
  cam->MoveAndRotateCamera(nullptr, nullptr);
  float most = 0.0f;
  for (int i = 0; i < 15; ++i) {
    most = std::max(most, Yaw());
    world.Step(1, 0.1f);
  }
  EXPECT_GT(most, 95.0f);
  EXPECT_NEAR(Yaw(), 90.0f, 1e-3f);  // set exactly at the end of the turn
}

TEST_F(ScriptedMove, SpaceStartsAMoveAndASecondPressRestartsFromThePoseReached) {
  cam->rotationDuration = 0.2f;
  cam->movementDuration = 1.0f;
  endLookAt->setPosition({10, 0, 10});
  world.ClearLog();
  PressSpace();  // turn: 0.1 in Update, 0.2 at the end of the frame
  EXPECT_EQ(world.CountLog("Rotation done!"), 0);
  world.Step(3, 0.1f);  // turn done, then travel 0.1, 0.2, 0.3 of the way
  EXPECT_EQ(world.CountLog("Rotation done!"), 1);
  const Vector3 midway = camObject->position();
  EXPECT_GT(midway.z, 1.0f);
  EXPECT_LT(midway.z, 9.0f);

  endLookAt->setPosition({-10, 0, 10});
  PressSpace();
  EXPECT_EQ(world.CountLog("Starting rotation..."), 2);
  // Turning again first, from where the first move had got to: the short
  // turn is complete and the camera has not travelled.
  ExpectNear(camObject->position(), midway, 1e-5f);
  EXPECT_LT(AngleTo(*camObject, endLookAt->position()), 1e-2f);
  world.Step(30, 0.1f);
  ExpectNear(camObject->position(), {0, 0, 10}, 1e-6f);
  EXPECT_LT(AngleTo(*camObject, endLookAt->position()), 1e-3f);
  EXPECT_EQ(world.CountLog("Movement done!"), 1);  // the first move never finished
}

TEST_F(ScriptedMove, GivenEndObjectReplacesTheStoredOneAndStartIsOnlyRecorded) {
  GameObject* other = world.Create("Balcony", {5, 0, 0});
  world.Create("BalconyLookAt", {5, 0, 5});
  GameObject* start = world.Create("Start", {100, 100, 100});
  cam->rotationDuration = 0;
  cam->movementDuration = 0;
  cam->MoveAndRotateCamera(start, other);
  EXPECT_EQ(cam->endObj.get(), other);
  EXPECT_EQ(cam->startObj.get(), start);
  ExpectNear(camObject->position(), {5, 0, 0}, 1e-6f);
  cam->MoveAndRotateCamera(nullptr, nullptr);
  EXPECT_EQ(cam->startObj.get(), camObject);  // none given: the camera itself
}

TEST_F(ScriptedMove, FailedRequestsLeaveAMoveUnderWayAlone) {
  cam->rotationDuration = 0.0f;
  cam->MoveAndRotateCamera(nullptr, nullptr);
  world.Step(2, 0.1f);
  const Vector3 midway = camObject->position();

  GameObject* orphan = world.Create("Orphan", {-50, 0, 0});  // no "OrphanLookAt"
  EXPECT_THROW(cam->MoveAndRotateCamera(nullptr, orphan), cd::MissingReferenceError);
  EXPECT_EQ(cam->endObj.get(), end);
  world.Step(1, 0.1f);
  EXPECT_GT(camObject->position().z, midway.z);  // still heading for End
  EXPECT_NEAR(camObject->position().x, 0.0f, 1e-6f);

  Cam* bare = world.Create("Bare")->AddComponent<Cam>();
  world.ClearLog();
  EXPECT_THROW(bare->MoveAndRotateCamera(nullptr, nullptr), cd::MissingReferenceError);
  EXPECT_TRUE(world.logs().empty());
}

TEST(ScriptedMoveData, CurvesComeFromAssetFiles) {
  cd::test::TestWorld world;
  world.LoadYaml(R"(
objects:
  - id: 1
    name: Camera
    components:
      - type: Cam
        endObj: 2
        rotationDuration: 0.5
        rotationCurve: curves/EaseInOut.yaml
        movementDuration: 2
        movementCurve: curves/Linear.yaml
  - id: 2
    name: End
)");
  auto* cam = world.scene().FindFirst<Cam>();
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(cam->rotationCurve, nullptr);
  EXPECT_EQ(cam->rotationCurve->path(), "curves/EaseInOut.yaml");
  EXPECT_NEAR(cam->rotationCurve->Evaluate(0.25f), 0.15625f, 1e-6f);
  EXPECT_NEAR(cam->movementCurve->Evaluate(0.25f), 0.25f, 1e-6f);
  EXPECT_FLOAT_EQ(cam->movementDuration, 2.0f);
}

}  // namespace
