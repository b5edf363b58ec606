#include <gtest/gtest.h>

#include <vector>

#include "cameras/MoverCamera.h"
#include "cameras/Rail.h"
#include "platform/core/ComponentType.h"
#include "tests/cameras/RailWorld.h"

using namespace camera_test;

namespace {

// A camera on a straight rail with unit segments along x (nodes at 0..3).
// Speed 3 and frames of 0.1 s give a step of 0.3 of a segment per frame, which
// does not divide a segment, so the ends show the dropped remainder.
class RailCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    rail = AddRailX(world, {0, 1, 2, 3}, false);
    target = world.Create("Target", {1.5f, 0, 10});
    camObject = world.Create("Main Camera", {5, 5, 5});
    cam = camObject->AddComponent<MoverCamera>();
    cam->rail = cd::Ref<Rail>(rail);
    cam->lookAt = cd::Ref<GameObject>(target);
    cam->speed = 3.0f;
    world.Step(1, 0);  // starts: rail gathered, camera idle
  }

  /// Steps one frame and returns the camera's x.
  float Frame() {
    world.Step(1, 0.1f);
    return camObject->position().x;
  }

  std::vector<float> Frames(int n) {
    std::vector<float> xs;
    for (int i = 0; i < n; ++i) xs.push_back(Frame());
    return xs;
  }

  static void ExpectXs(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "frame " << i + 1;
  }

  cd::test::TestWorld world;
  Rail* rail = nullptr;
  GameObject* target = nullptr;
  GameObject* camObject = nullptr;
  MoverCamera* cam = nullptr;
};

TEST_F(RailCamera, StaysIdleUntilStarted) {
  EXPECT_TRUE(cam->IsCompleted());
  world.Step(10, 0.1f);
  ExpectNear(camObject->position(), {5, 5, 5});
  EXPECT_EQ(cam->CurrentSeg(), 0);
  EXPECT_EQ(cam->Transition(), 0.0f);
}

TEST_F(RailCamera, ForwardStopsShortOfTheLastNodeAndCompletes) {
  cam->setIsCompleted(false);
  // A segment change lands on the next node at fraction 0; the remainder of
  // that frame's step is dropped.
  ExpectXs(Frames(13), {0.3f, 0.6f, 0.9f, 1.0f, 1.3f, 1.6f, 1.9f, 2.0f, 2.3f, 2.6f, 2.9f, 2.9f, 2.9f});
  EXPECT_TRUE(cam->IsCompleted());
  EXPECT_LT(AngleTo(*camObject, target->position()), 0.01f);  // faced the target while moving
  EXPECT_TRUE(world.logs().empty());
}

TEST_F(RailCamera, MovesAtSpeedAlongEachChord) {
  GameObject* longRail = world.Create("LongRail", {0, 0, 0});
  world.Create("Far", {0, 0, 10})->SetParent(longRail);
  world.Create("Near", {0, 0, 11})->SetParent(longRail);
  Rail* r = longRail->AddComponent<Rail>();
  world.Step(1, 0);
  cam->rail = cd::Ref<Rail>(r);
  cam->speed = 2.5f;
  cam->setIsCompleted(false);
  world.Step(4, 0.1f);
  ExpectNear(camObject->position(), {0, 0, 1.0f});  // 2.5 units per second on a 10-unit segment
  for (int i = 0; i < 100 && cam->CurrentSeg() == 0; ++i) world.Step(1, 0.1f);
  ASSERT_EQ(cam->CurrentSeg(), 1);
  // The 1-unit segment takes a tenth of the time, at the same speed.
  world.Step(1, 0.1f);
  const float z1 = camObject->position().z;
  world.Step(1, 0.1f);
  EXPECT_NEAR(camObject->position().z - z1, 0.25f, 1e-4f);
}

TEST_F(RailCamera, LoopingJumpsBackToTheFirstNode) {
  cam->isLooping = true;
  cam->setIsCompleted(false);
  std::vector<float> xs = Frames(14);
  EXPECT_NEAR(xs[10], 2.9f, 1e-4f);
  EXPECT_NEAR(xs[11], 0.0f, 1e-4f);  // past the last segment: node 0
  EXPECT_NEAR(xs[12], 0.3f, 1e-4f);
  EXPECT_FALSE(cam->IsCompleted());
  EXPECT_FALSE(cam->isReversed);
}

TEST_F(RailCamera, PingPongTurnsAroundAtExactlyEachEnd) {
  cam->isLooping = true;
  cam->pingPong = true;
  cam->setIsCompleted(false);
  ExpectXs(Frames(11), {0.3f, 0.6f, 0.9f, 1.0f, 1.3f, 1.6f, 1.9f, 2.0f, 2.3f, 2.6f, 2.9f});
  EXPECT_NEAR(Frame(), 3.0f, 1e-6f);  // the last node itself
  EXPECT_TRUE(cam->isReversed);
  ExpectXs(Frames(11), {2.7f, 2.4f, 2.1f, 2.0f, 1.7f, 1.4f, 1.1f, 1.0f, 0.7f, 0.4f, 0.1f});
  EXPECT_NEAR(Frame(), 0.0f, 1e-6f);  // node 0, direction flipped again
  EXPECT_FALSE(cam->isReversed);
  EXPECT_NEAR(Frame(), 0.3f, 1e-4f);
}

TEST_F(RailCamera, ReversedFromAFreshStartCompletesAtOnceWithoutLooping) {
  cam->isReversed = true;
  cam->setIsCompleted(false);
  world.Step(1, 0.1f);
  EXPECT_TRUE(cam->IsCompleted());
  ExpectNear(camObject->position(), {5, 5, 5});
}

TEST_F(RailCamera, ReversedLoopingStartsFromTheLastNode) {
  cam->isReversed = true;
  cam->isLooping = true;
  cam->setIsCompleted(false);
  ExpectXs(Frames(3), {3.0f, 2.7f, 2.4f});
  EXPECT_FALSE(cam->IsCompleted());
}

TEST_F(RailCamera, AFrameCrossesAtMostOneSegment) {
  cam->setIsCompleted(false);
  world.Step(1, 10.0f);  // thirty segments' worth
  ExpectNear(camObject->position(), {1, 0, 0});
  EXPECT_EQ(cam->CurrentSeg(), 1);
  EXPECT_EQ(cam->Transition(), 0.0f);
  world.Step(1, 10.0f);
  ExpectNear(camObject->position(), {2, 0, 0});
  world.Step(1, 10.0f);
  EXPECT_TRUE(cam->IsCompleted());
}

TEST_F(RailCamera, CoincidentNodesArePassedInOneFrame) {
  Rail* doubled = AddRailX(world, {0, 0, 1}, false);
  world.Step(1, 0);
  cam->rail = cd::Ref<Rail>(doubled);
  cam->setIsCompleted(false);
  world.Step(1, 0.1f);
  EXPECT_EQ(cam->CurrentSeg(), 1);
  world.Step(1, 0.1f);
  ExpectNear(camObject->position(), {0.3f, 0, 0});
  EXPECT_TRUE(world.logs().empty());
}

TEST_F(RailCamera, WritingTrueStopsAndFalseResumesWhereItWas) {
  cam->setIsCompleted(false);
  Frames(2);
  cam->setIsCompleted(true);
  EXPECT_NEAR(Frame(), 0.6f, 1e-4f);
  cam->setIsCompleted(false);
  EXPECT_NEAR(Frame(), 0.9f, 1e-4f);
}

TEST_F(RailCamera, WithoutARailNothingHappens) {
  cam->rail = nullptr;
  cam->setIsCompleted(false);
  world.Step(5, 0.1f);
  ExpectNear(camObject->position(), {5, 5, 5});
  EXPECT_TRUE(world.logs().empty());
}

TEST_F(RailCamera, FollowsTheRailWhenItsParentMoves) {
  GameObject* parent = world.Create("CameraParent");
  rail->gameObject()->SetParent(parent, true);
  cam->setIsCompleted(false);
  Frames(2);
  parent->setPosition({0, 2, 0});
  world.Step(1, 0.1f);
  ExpectNear(camObject->position(), {0.9f, 2, 0});
}

// The restart decision: a camera that completed a non-looping rail and is
// started again holds where it stopped and eases its view towards lookAt.
TEST_F(RailCamera, RestartAfterCompletingHoldsThePlaceAndTurnsSmoothlyToTheTarget) {
  cam->setIsCompleted(false);
  Frames(12);
  ASSERT_TRUE(cam->IsCompleted());
  const Vector3 stopped = camObject->position();

  target->setPosition({2.9f, 0, -10});  // now behind the camera
  cam->setIsCompleted(false);           // the hero enters the stop zone again
  const float before = AngleTo(*camObject, target->position());
  world.Step(1, 0.1f);
  const float afterOne = AngleTo(*camObject, target->position());
  ExpectNear(camObject->position(), stopped, 1e-6f);
  EXPECT_LT(afterOne, before);
  EXPECT_GT(afterOne, 10.0f);  // eased, not snapped

  world.Step(60, 0.1f);
  ExpectNear(camObject->position(), stopped, 1e-6f);
  EXPECT_LT(AngleTo(*camObject, target->position()), 0.5f);
  EXPECT_FALSE(cam->IsCompleted());
  EXPECT_TRUE(world.logs().empty());  // no errors from an invalid segment

  cam->setIsCompleted(true);
  target->setPosition({0, 0, 10});
  const cd::Quaternion held = camObject->rotation();
  world.Step(5, 0.1f);
  EXPECT_EQ(camObject->rotation(), held);
}

TEST_F(RailCamera, RestartAfterCompletingBackwardsHoldsToo) {
  cam->isReversed = true;
  cam->setIsCompleted(false);
  world.Step(1, 0.1f);
  ASSERT_TRUE(cam->IsCompleted());
  cam->setIsCompleted(false);
  world.Step(30, 0.1f);
  ExpectNear(camObject->position(), {5, 5, 5}, 1e-6f);
  EXPECT_LT(AngleTo(*camObject, target->position()), 1.0f);
  EXPECT_TRUE(world.logs().empty());
}

TEST(RailCameraData, FieldsAndDefaultsByTheirSceneNames) {
  cd::test::TestWorld world;
  world.LoadYaml(R"(
objects:
  - id: 1
    name: Main Camera
    components:
      - {type: MoverCamera, mode: Catmull, isLooping: true}
)");
  auto* cam = world.scene().FindFirst<MoverCamera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->mode, PlayMode::Catmull);
  EXPECT_TRUE(cam->isLooping);
  EXPECT_FLOAT_EQ(cam->speed, 2.5f);
  EXPECT_FALSE(cam->isReversed);
  EXPECT_FALSE(cam->pingPong);
  const auto& type = MoverCamera::StaticType();
  for (const char* name : {"rail", "rail2", "lookAt", "mode", "speed", "isReversed", "isLooping", "pingPong",
                           "currentSeg", "transition", "isCompleted"}) {
    EXPECT_NE(type.FindField(name), nullptr) << name;
  }
}

TEST(RailCameraData, CatmullModeFliesTheCurve) {
  cd::test::TestWorld world;
  Rail* rail = AddRail(world, {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}, false);
  GameObject* camObject = world.Create("Cam");
  GameObject* target = world.Create("Target", {0, 10, 0});
  auto* cam = camObject->AddComponent<MoverCamera>();
  cam->rail = cd::Ref<Rail>(rail);
  cam->lookAt = cd::Ref<GameObject>(target);
  cam->mode = PlayMode::Catmull;
  world.Step(1, 0);
  cam->setIsCompleted(false);
  world.Step(1, 0.5f * 1.41421356f / 2.5f);  // half the first chord
  ExpectNear(camObject->position(), rail->CatmullPosition(0, 0.5f), 1e-4f);
}

}  // namespace
