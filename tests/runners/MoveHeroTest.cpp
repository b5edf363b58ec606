// The runner's forward run and the player's steering: speed applied one frame
// late, the drag on each face of the track, the lane clamp, the lean, the
// opponent's deafness to the pointer, a frozen clock, and the jump-factor label.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Time.h"
#include "platform/math/Quaternion.h"
#include "platform/ui/Text.h"
#include "runners/TrackFace.h"
#include "tests/runners/RunnerWorld.h"

namespace {

using cd::GameObject;
using cd::Quaternion;
using cd::Vector3;
using runner_test::Runner;
using runner_test::RunnerWorld;

using cd::test::kDt;

TEST(MoveHeroRun, RunsAtItsSpeedAndTakesANewSpeedOneFrameLate) {
  RunnerWorld w;
  Runner r = w.AddRunner("Hero", 0, 0, 5);
  w.Step();  // start; this frame applies the speed of "before start": 0
  EXPECT_NEAR(r.go->position().z, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(r.move->MoveSpeed(), 5.0f);

  for (int i = 0; i < 60; ++i) {
    float z = r.go->position().z;
    w.Step();
    ASSERT_NEAR(r.go->position().z - z, 5 * kDt, 1e-4f) << "frame " << i;
  }
  EXPECT_NEAR(r.go->position().y, runner_test::kRestY, 0.05f) << "stays on the ground";

  r.move->forvardSpeed = 15;
  float z = r.go->position().z;
  w.Step();
  EXPECT_NEAR(r.go->position().z - z, 5 * kDt, 1e-4f) << "one more frame at the old speed";
  z = r.go->position().z;
  w.Step();
  EXPECT_NEAR(r.go->position().z - z, 15 * kDt, 1e-4f);
}

TEST(MoveHeroRun, StartTakesSpeedsAndSensitivityFromTheSceneAndTheGameState) {
  RunnerWorld w(0.7f);
  Runner r = w.AddRunner("Hero", 0, 0, 4);
  r.move->stateRotation = StateRotation::Bottom;
  w.Step();
  EXPECT_FLOAT_EQ(runner_test::FloatField(*r.move, "_currentSpeed"), 4.0f);
  EXPECT_FLOAT_EQ(r.move->MouseSensivity(), 0.7f);
  EXPECT_EQ(r.move->stateRotation, StateRotation::Top);
  EXPECT_EQ(r.move->_rb.get(), r.rb);
  EXPECT_TRUE(r.move->isRun);
  // The limits are the triggers' business: start leaves them alone.
  EXPECT_FLOAT_EQ(r.move->XMin(), -1.5f);
  EXPECT_FLOAT_EQ(r.move->XMax(), 1.5f);
}

const StateRotation kFaces[] = {StateRotation::Top, StateRotation::Right, StateRotation::Left, StateRotation::Bottom};

// Where a rightward drag moves the body on the face, in parent space.
Vector3 RightOf(StateRotation face) { return TrackFaceOf(face)->right; }

TEST(MoveHeroSteer, ADragMovesAcrossTheFaceByPixelsTimesASixtiethTimesHalfTheSensitivity) {
  for (StateRotation face : kFaces) {
    SCOPED_TRACE(runner_test::FaceName(face));
    RunnerWorld w(0.5f);
    Runner r = w.AddRunner("Hero");
    w.Step();
    r.move->stateRotation = face;
    r.move->setXMin(-100);
    r.move->setXMax(100);
    Vector3 before = r.go->localPosition();

    RunnerWorld::Press({100, 300});
    w.Step();
    Vector3 pressed = r.go->localPosition();
    EXPECT_NEAR(pressed.x, before.x, 1e-5f) << "the press frame moves nothing sideways";
    EXPECT_NEAR(pressed.z, before.z, 1e-5f);

    RunnerWorld::MoveTo({160, 300});  // 60 px right
    w.Step();
    Vector3 moved = r.go->localPosition() - pressed;
    Vector3 expected = RightOf(face) * (60 * kDt * 0.5f * 0.5f);
    EXPECT_NEAR(moved.x, expected.x, 1e-4f);
    EXPECT_NEAR(moved.z, expected.z, 1e-4f);

    // Held still: the pixels of this frame are 0, whatever the drag so far.
    Vector3 held = r.go->localPosition();
    w.Step();
    EXPECT_NEAR(r.go->localPosition().x, held.x, 1e-5f);
    EXPECT_NEAR(r.go->localPosition().z, held.z, 1e-5f);
  }
}

TEST(MoveHeroSteer, AFingerLeftDownWhenTheFirstLiftsSteersOnWithoutAJump) {
  auto finger = [](cd::InputEventKind kind, int id, float x) {
    cd::InputEvent e;
    e.kind = kind;
    e.finger = id;
    e.position = {x, 300};
    cd::InputService::Push(e);
  };
  RunnerWorld w(0.5f);
  Runner r = w.AddRunner("Hero");
  w.Step();
  r.move->setXMin(-100);
  r.move->setXMax(100);
  const float start = r.go->localPosition().x;
  finger(cd::InputEventKind::TouchBegin, 1, 40);
  w.Step();
  finger(cd::InputEventKind::TouchBegin, 2, 100);
  w.Step();
  finger(cd::InputEventKind::TouchMove, 2, 340);  // the second finger's swipe
  w.Step();
  EXPECT_NEAR(r.go->localPosition().x, start, 1e-5f) << "a second finger does not steer";
  finger(cd::InputEventKind::TouchEnd, 1, 40);
  w.Step(2);
  EXPECT_NEAR(r.go->localPosition().x, start, 1e-5f) << "nor does it jump the hero when the first lifts";
  finger(cd::InputEventKind::TouchMove, 2, 400);  // from here on it is the pointer: 60 px right
  w.Step();
  EXPECT_NEAR(r.go->localPosition().x - start, 60 * kDt * 0.5f * 0.5f, 1e-4f);
}

TEST(MoveHeroSteer, TheSameDragMovesAsFarAtAnyFrameRateAsAt60FramesASecond) {
  // A 600 px drag over half a second, in even steps of the frame rate.
  const float expected = 600 * kDt * 0.5f * 0.5f;
  for (float dt : {1.0f / 60.0f, 1.0f / 144.0f, 1.0f / 240.0f}) {
    SCOPED_TRACE("frame time 1/" + std::to_string(std::lround(1.0f / dt)));
    RunnerWorld w(0.5f);
    Runner r = w.AddRunner("Hero");
    w.Step(1, dt);
    r.move->setXMin(-100);
    r.move->setXMax(100);
    const float start = r.go->localPosition().x;
    RunnerWorld::Press({100, 300});
    w.Step(1, dt);
    const int frames = static_cast<int>(std::lround(0.5f / dt));
    for (int i = 1; i <= frames; ++i) {
      RunnerWorld::MoveTo({100 + 600.0f * i / frames, 300});
      w.Step(1, dt);
    }
    EXPECT_NEAR(r.go->localPosition().x - start, expected, 1e-3f);
  }
}

TEST(MoveHeroSteer, TheLaneClampHoldsHoweverFastTheDrag) {
  for (StateRotation face : kFaces) {
    SCOPED_TRACE(runner_test::FaceName(face));
    RunnerWorld w;
    Runner r = w.AddRunner("Hero");
    w.Step();
    r.move->stateRotation = face;
    RunnerWorld::Press({0, 300});
    w.Step();
    RunnerWorld::MoveTo({1.0e6f, 300});
    w.Step();
    Vector3 p = r.go->localPosition();
    // The start limits, -1.5 to 1.5, on whichever coordinate runs across.
    EXPECT_FLOAT_EQ(runner_test::Across(p, face), Vector3::Dot(RightOf(face), {1.5f, 0, 1.5f}));
    float along = face == StateRotation::Right || face == StateRotation::Left ? p.x : p.z;
    EXPECT_NEAR(along, 0.0f, 1e-4f) << "the other coordinate is left alone";
  }
}

TEST(MoveHeroSteer, TheModelLeansIntoTheDragOnlyOnTheGround) {
  RunnerWorld w;
  Runner r = w.AddRunner("Hero");
  w.Step();
  auto leanRight = [&] { return (w.model->localRotation() * Vector3::forward()).x; };

  r.move->isGround = true;
  RunnerWorld::Press({100, 300});
  w.Step();
  RunnerWorld::MoveTo({130, 300});
  w.Step();
  EXPECT_GT(leanRight(), 0.0f) << "rightward drag, lean right";
  for (int i = 1; i <= 10; ++i) {
    RunnerWorld::MoveTo({130.0f - 10 * i, 300});
    w.Step();
  }
  EXPECT_LT(leanRight(), 0.0f) << "leftward drag, lean left";

  // In the air the model eases back to level while the drag goes on.
  r.move->isGround = false;
  float before = std::fabs(leanRight());
  RunnerWorld::MoveTo({200, 300});
  w.Step();
  EXPECT_LT(std::fabs(leanRight()), before);
}

TEST(MoveHeroSteer, AnOpponentIgnoresThePointerAndKeepsEasingToItsFace) {
  RunnerWorld w;
  Runner hero = w.AddRunner("Hero", -1);
  Runner rival = w.AddRunner("Rival", 1, 0, 0, /*isEnemy=*/true);
  w.Step();
  hero.move->stateRotation = StateRotation::Right;
  rival.move->stateRotation = StateRotation::Right;
  w.model->setLocalRotation(Quaternion::Euler(0, 30, 0));

  RunnerWorld::Press({100, 300});
  w.Step();
  RunnerWorld::MoveTo({400, 300});
  w.Step();
  // The opponent's idle step runs under the pointer: no sideways move, no
  // pointer bookkeeping, its yaw eases to the face, and it levels the model.
  EXPECT_NEAR(rival.go->localPosition().z, 0.0f, 1e-4f);
  EXPECT_EQ(runner_test::Shown(*rival.move, "startMousePos"), "(0, 0)");
  EXPECT_GT(Quaternion::Angle(rival.go->rotation(), Quaternion::identity()), 1.0f);
  EXPECT_LT(Quaternion::Angle(w.model->localRotation(), Quaternion::identity()), 30.0f);
  // The hero, held down, does not ease its yaw at all.
  EXPECT_NEAR(Quaternion::Angle(hero.go->rotation(), Quaternion::identity()), 0.0f, 1e-3f);
  EXPECT_NE(hero.go->localPosition().z, 0.0f);
}

TEST(MoveHeroRun, AFrozenClockStopsMovesAndTimersButNotTheLookTarget) {
  RunnerWorld w;
  Runner r = w.AddRunner("Hero", 0, 0, 5);
  GameObject* rope = w.AddBox("Rope", "Rope", {10, 0, 0}, {1, 1, 1}, true);
  rope->AddComponent<cd::Animator>();
  w.Step(10);
  Vector3 before = r.go->position();
  r.look->setLocalPosition(before + Vector3(10, 0, 0));

  cd::Time::setTimeScale(0);
  auto* ropeCollider = rope->GetComponent<cd::Collider>();
  r.move->OnTriggerEnter(ropeCollider);
  r.move->OnTriggerExit(ropeCollider);  // stops, and asks for the speed back in 0.3 s
  ASSERT_FLOAT_EQ(r.move->forvardSpeed, 0.0f);
  RunnerWorld::Press({100, 300});
  w.Step();
  RunnerWorld::MoveTo({900, 300});
  w.Step(29);

  EXPECT_EQ(r.go->position(), before) << "no run, no steering, no gravity";
  EXPECT_FLOAT_EQ(r.move->forvardSpeed, 0.0f) << "the timer did not run out";
  // Each frame closes 10 % of the gap, whatever the frame time.
  // The look target's x is the face's anchor, 0 at start.
  EXPECT_NEAR(r.look->localPosition().x, (before.x + 10) * std::pow(0.9f, 30), 1e-3f);

  cd::Time::setTimeScale(1);
  w.world.StepSeconds(0.3f + kDt);
  EXPECT_FLOAT_EQ(r.move->forvardSpeed, 5.0f);
}

TEST(MoveHeroLabel, TheJumpLabelShowsTheHerosJumpChainAndWaitsForOne) {
  RunnerWorld w;
  Runner hero = w.AddRunner("Hero");
  GameObject* button = w.world.Create("JumpX");
  GameObject* caption = w.world.Create("Caption");
  caption->SetParent(button, false);
  cd::Text* label = caption->AddComponent<cd::Text>();
  hero.move->JumpX = button;
  auto& chain = cd::RequireComponent<Jumping>(*hero.go);
  chain.jumpFactor = 2.0f;
  w.Step();
  EXPECT_EQ(label->text(), "JumpX 2");
  chain.jumpFactor = 0.0f;
  w.Step();
  EXPECT_EQ(label->text(), "JumpX 0");

  label->setText("unchanged");
  cd::Destroy(&chain);
  w.Step(2);
  EXPECT_EQ(label->text(), "unchanged") << "no jump logic on the hero";
}

}  // namespace
