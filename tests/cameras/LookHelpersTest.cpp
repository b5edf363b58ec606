/*
 * Covers three small per-frame helpers: LookAtOldPos turns an object by its last displacement and
 * its parent's heading, ZeroCamPoint holds an object at world x = 0, and MoveCam eases a camera to
 * an offset from its target. Each test builds a world, steps it by chosen frame times and reads
 * the pose back. Frame length matters here, since some results scale with it and others do not.
 */
#include <gtest/gtest.h>

#include "cameras/LookAtOldPos.h"
#include "cameras/MoveCam.h"
#include "cameras/ZeroCamPoint.h"
#include "tests/cameras/RailWorld.h"

using namespace camera_test;

namespace {

TEST(LookAtOldPos, AtRestFacesTheParentsHeadingAfterAFirstTiltedFrame) {
  cd::test::TestWorld world;
  GameObject* parent = world.Create("Runner", {3, 0, 3});
  parent->setEulerAngles({60, 30, 0});  // pitched: only the flat part of its heading counts
  GameObject* look = world.Create("Look");
  look->SetParent(parent, false);
  look->setPosition({3, 2, 3});
  look->AddComponent<LookAtOldPos>();

  world.Step(1, 1.0f / 60.0f);
  EXPECT_LT(look->forward().y, -0.9f);  // the start height still in posOLd: it looks down

  world.Step(1, 1.0f / 60.0f);
  const Vector3 f = look->forward();
  EXPECT_NEAR(f.y, 0.0f, 1e-5f);
  EXPECT_NEAR(look->eulerAngles().y, 30.0f, 1e-3f);
}

// The unrotated parent's heading counts as 0.1 along z, so a sideways displacement of 0.1 gives
// atan(0.1 / 0.1) = 45 degrees. The step before the loop uses up the first frame, which still
// works from the start value of posOLd.
TEST(LookAtOldPos, MovingSidewaysATenthPerFrameFacesHalfway) {
  cd::test::TestWorld world;
  GameObject* parent = world.Create("Runner");
  GameObject* look = world.Create("Look");
  look->SetParent(parent, false);
  look->AddComponent<LookAtOldPos>();
  world.Step(1, 1.0f / 60.0f);
  for (int i = 1; i <= 3; ++i) {
    look->setPosition({0.1f * static_cast<float>(i), 0, 0});
    world.Step(1, 1.0f / 60.0f);
    EXPECT_NEAR(look->eulerAngles().y, 45.0f, 1e-3f) << "frame " << i;
  }
  // Per frame, not per second: at half the displacement the heading weighs more.
  look->setPosition({0.35f, 0, 0});
  // Half the displacement in half the time is the same velocity, so a heading based on velocity
  // would still read 45 degrees here.
  world.Step(1, 1.0f / 120.0f);
  EXPECT_NEAR(look->eulerAngles().y, 26.565f, 1e-2f);  // atan(0.05 / 0.1)
}

TEST(LookAtOldPos, WithoutAParentTheStepFails) {
  cd::test::TestWorld world;
  GameObject* look = world.Create("Look", {1, 0, 1});
  look->AddComponent<LookAtOldPos>();
  world.Step(1, 1.0f / 60.0f);
  EXPECT_TRUE(world.LogContains("needs a parent"));
  EXPECT_EQ(look->rotation(), Quaternion::identity());
}

// The parent at x = 4 shows that world x is pinned, not local x. The second placement shows that
// it happens again on later frames, and the zero tolerance asks for an exact 0.
TEST(ZeroCamPoint, PinsTheObjectToThePlaneXZero) {
  cd::test::TestWorld world;
  GameObject* parent = world.Create("Rig", {4, 0, 0});
  GameObject* point = world.Create("Point");
  point->SetParent(parent, false);
  point->setPosition({2.5f, 1, 7});
  point->AddComponent<ZeroCamPoint>();
  world.Step(1, 1.0f / 60.0f);
  ExpectNear(point->position(), {0, 1, 7}, 0);
  point->setPosition({-3, 2, 9});
  world.Step(1, 1.0f / 60.0f);
  ExpectNear(point->position(), {0, 2, 9}, 0);
}

// Target and camera both start at the origin, so the first gap to close is the offset itself, 10
// along x.
struct MoveCamWorld {
  MoveCamWorld() {
    target = world.Create("Target", {0, 0, 0});
    camera = world.Create("Camera", {0, 0, 0});
    move = camera->AddComponent<MoveCam>();
    move->target = cd::Ref<GameObject>(target);
    move->target_Offset = {10, 0, 0};
  }
  cd::test::TestWorld world;
  GameObject* target = nullptr;
  GameObject* camera = nullptr;
  MoveCam* move = nullptr;
};

// The position share is 60 x frame time (see the 120 frames per second test), which is 2 at 1/30 s
// and is held to 1, so the camera lands on the goal without overshooting.
TEST(MoveCam, AtThirtyFramesPerSecondSitsOnTheGoalEveryFrame) {
  MoveCamWorld w;
  for (int i = 0; i < 5; ++i) {
    w.target->setPosition({0, 0, 2.0f * static_cast<float>(i)});
    w.world.Step(1, 1.0f / 30.0f);
    ExpectNear(w.camera->localPosition(), {10, 0, 2.0f * static_cast<float>(i)}, 1e-5f);
  }
  // The view angle eases by d x 0.5 of the gap per frame.
  Quaternion expected = Quaternion::identity();
  for (int i = 0; i < 5; ++i) expected = Quaternion::Lerp(expected, Quaternion::Euler(25.68f, -10, -2), 0.5f / 30.0f);
  EXPECT_LT(Quaternion::Angle(w.camera->localRotation(), expected), 1e-2f);
}

TEST(MoveCam, AtOneHundredTwentyFramesPerSecondClosesHalfTheGapLeft) {
  MoveCamWorld w;
  w.world.Step(1, 1.0f / 120.0f);
  // Two easings run in one frame: a slow one at 0.05 per second covers about 0.0042 of the 10
  // units, then a share of 60 / 120 = 0.5 takes half of what is left, ending near 5.0021.
  const float afterSlow = 10.0f * 0.05f / 120.0f;
  EXPECT_NEAR(w.camera->localPosition().x, afterSlow + (10.0f - afterSlow) * 0.5f, 1e-5f);
}

TEST(MoveCam, WithoutATargetTheStepFails) {
  MoveCamWorld w;
  w.move->target = nullptr;
  w.camera->setPosition({1, 2, 3});
  w.world.Step(1, 1.0f / 30.0f);
  EXPECT_FALSE(w.world.logs().empty());
  ExpectNear(w.camera->position(), {1, 2, 3}, 0);
  EXPECT_EQ(w.camera->rotation(), Quaternion::identity());
}

}  // namespace
