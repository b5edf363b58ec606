// The wall-jump controller: drag and clamp, facing the target, the R/Q side
// turns, the climb with the controller off and its resume, the jump while
// "Jump" is held, and what collisions and triggers start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "jumping/ParabolaController.h"
#include "jumping/PlayerMove.h"
#include "platform/input/InputEvents.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "tests/support/Boxes.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::Quaternion;
using cd::Vector2;
using cd::Vector3;

using cd::test::kDt;

// Ground at y = 0, a main camera looking down +z, and the character built
// as the prototype scene builds it; its flight path is on an object of its
// own so that a flight does not carry the character away.
class PlayerWorld {
 public:
  // PlayerMove is added last because it takes references to the objects made before it. The
  // capsule is 2 high with its center at 1, so it stands on the player's origin, which starts 0.05
  // above the ground.
  PlayerWorld() {
    GameObject* camera = world.Create("Main Camera", {0, 0, -6});
    camera->setTag("MainCamera");
    camera->AddComponent<cd::Camera>();
    AddBox("Ground", "Ground", {0, -0.5f, 20}, {20, 1, 80});

    player = world.Create("Player", {0, 0.05f, 0});
    player->setTag("Player");
    cc = player->AddComponent<cd::CharacterController>();
    cc->radius = 0.4f;
    cc->height = 2.0f;
    cc->center = {0, 1, 0};
    hero = world.Create("Hero");
    hero->SetParent(player, false);
    GameObject* rayPoint = world.Create("RayPoint");
    rayPoint->SetParent(player, false);
    // Inside the capsule, low: over a wall top the rest is a step.
    rayPoint->setLocalPosition({0, 0.15f, 0.3f});
    // Straight ahead and far off, the target keeps the player facing +z, so tests can expect the
    // identity rotation whenever no turn is under way.
    target = world.Create("Target", {0, 0.05f, 500});

    // High above the track, so that only its time ends a flight.
    GameObject* flyer = world.Create("Flyer", {0, 20, -20});
    GameObject* root = world.Create("Path", {0, 20, -20});
    for (int i = 0; i < 3; ++i)
      world.Create(std::to_string(i + 1), {0, i == 1 ? 25.0f : 20.0f, -20.0f + 5 * i})->SetParent(root);
    flight = flyer->AddComponent<ParabolaController>();
    flight->ParabolaRoot = cd::Ref<GameObject>(root);
    flight->Ray = cd::Ref<GameObject>(flyer);
    // No flight is running at the start, so a later flying() means that something in the test
    // began one.
    flight->Animation = false;

    move = player->AddComponent<PlayerMove>();
    move->parabola = cd::Ref<ParabolaController>(flight);
    move->hero = cd::Ref<GameObject>(hero);
    move->target = cd::Ref<GameObject>(target);
    move->rayPoint = cd::Ref<GameObject>(rayPoint);
    move->from = Quaternion::identity();
    move->right = Quaternion::Euler(0, 90, 0);
    move->left = Quaternion::Euler(0, -90, 0);
  }

  GameObject* AddBox(const std::string& name, const std::string& tag, Vector3 center, Vector3 size,
                     bool trigger = false) {
    return cd::test::AddBox(world, name, tag, center, size, trigger);
  }

  void Step(int frames = 1, float dt = kDt) { world.Step(frames, dt); }
  // Events go to the input service and not to a world, and take effect in the next Step. Several
  // pushes before one Step arrive in the same frame.
  static void Push(cd::InputEventKind kind, Vector2 at = {}, cd::Key key = cd::Key::None) {
    cd::InputEvent e;
    e.kind = kind;
    e.position = at;
    e.key = key;
    cd::InputService::Push(e);
  }
  // Inside this class the name Key means this method, so the enum has to be written as cd::Key.
  static void Key(cd::Key key, bool down) {
    Push(down ? cd::InputEventKind::KeyDown : cd::InputEventKind::KeyUp, {}, key);
  }

  // The world owns the objects and components that the pointers below refer to.
  cd::test::TestWorld world;
  GameObject* player = nullptr;
  GameObject* hero = nullptr;
  GameObject* target = nullptr;
  ParabolaController* flight = nullptr;
  PlayerMove* move = nullptr;
  cd::CharacterController* cc = nullptr;
};

TEST(PlayerMove, TheDragShiftsTheHeroWithinItsLimitsAndBackAtOnce) {
  PlayerWorld w;
  w.Step();
  w.Push(cd::InputEventKind::PointerDown, {600, 360});
  w.Step();
  w.Push(cd::InputEventKind::PointerMove, {630, 360});
  w.Step();
  EXPECT_NEAR(w.hero->localPosition().x, 0.5f, 1e-4f) << "30 pixels in a frame of 1/60 s";
  // A drag moves the hero by pixels times the frame time: 30 pixels give 0.5 and 60 give 1. The
  // first of these moves already reaches the limit of 1.5, and the other nine must leave nothing
  // behind, or the 30 pixels back would not show as 1.0.
  for (int i = 1; i <= 10; ++i) {
    w.Push(cd::InputEventKind::PointerMove, {630.0f + 60 * i, 360});
    w.Step();
  }
  EXPECT_FLOAT_EQ(w.hero->localPosition().x, 1.5f);
  w.Push(cd::InputEventKind::PointerMove, {1200, 360});
  w.Step();
  EXPECT_NEAR(w.hero->localPosition().x, 1.0f, 1e-4f) << "no slack to take up past the limit";
  // Release and new press share a frame. The new drag must count from 100; the gap of 1100 pixels
  // between the two pointers is not a move.
  w.Push(cd::InputEventKind::PointerUp, {1200, 360});
  w.Push(cd::InputEventKind::PointerDown, {100, 360});
  w.Step();
  w.Push(cd::InputEventKind::PointerMove, {-2000, 360});
  w.Step();
  EXPECT_FLOAT_EQ(w.hero->localPosition().x, -1.5f);
  EXPECT_FLOAT_EQ(w.player->position().x, 0.0f) << "only the hero object shifts";
}

TEST(PlayerMove, FacesTheTargetExactlyAtSpeed100AndBlendsAtLowerSpeeds) {
  struct Case {
    float speed;
    float dt;
    float share;  // of the way to the target's direction in one frame
  };
  // The share is speed times frame time, held at 1. 100 / 60 is about 1.67 and counts as 1, 100 *
  // 0.01 is exactly 1, and 30 / 60 is 0.5, which turns the player about 45 of the 90 degrees.
  for (const Case& c : {Case{100, kDt, 1.0f}, Case{100, 0.01f, 1.0f}, Case{30, kDt, 0.5f}}) {
    SCOPED_TRACE(c.speed);
    PlayerWorld w;
    w.move->speed = c.speed;
    w.target->setPosition({20, 0.05f, 0});
    const Quaternion start = Quaternion::identity();
    Quaternion look = Quaternion::LookRotation(w.target->position() - w.player->position());
    w.Step(1, c.dt);
    EXPECT_LT(Quaternion::Angle(w.player->rotation(), Quaternion::Lerp(start, look, c.share)), 0.05f);
  }
}

TEST(PlayerMove, SideTurnsBlendFromTenPercentUpAndLastOneFrame) {
  PlayerWorld w;
  w.move->right = Quaternion::Euler(0, 80, 0);
  w.move->left = Quaternion::Euler(0, -80, 0);
  w.Step();
  struct Press {
    cd::Key key;
    float share;
  };
  float dt = kDt;
  // One counter serves both sides. It starts at 0.1, grows by a frame time with each press and is
  // not set back on release or on a change of side, so the shares are 0.1, about 0.117 and about
  // 0.133, and it ends at 0.15.
  const Press presses[] = {{cd::Key::R, 0.1f}, {cd::Key::R, 0.1f + dt}, {cd::Key::Q, 0.1f + 2 * dt}};
  for (const Press& p : presses) {
    w.Key(p.key, true);
    w.Step();
    Quaternion side = p.key == cd::Key::R ? w.move->right : w.move->left;
    EXPECT_LT(Quaternion::Angle(w.player->rotation(), Quaternion::Lerp(w.move->from, side, p.share)), 0.01f);
    w.Key(p.key, false);
    w.Step();
    EXPECT_LT(Quaternion::Angle(w.player->rotation(), Quaternion::identity()), 0.01f)
        << "the next frame faces the target again";
  }
  EXPECT_NEAR(w.move->TimeCount(), 0.1f + 3 * dt, 1e-6f);
}

TEST(PlayerMove, ClimbsAVerticalWallAtOneUnitASecondAndResumesAHundredthAfter) {
  PlayerWorld w;
  GameObject* wall = w.AddBox("Wall", "Vertical", {0, 2, 3}, {6, 4, 0.6f});
  int frames = 0;
  while (w.cc->enabled() && frames++ < 120) w.Step();
  ASSERT_FALSE(w.cc->enabled()) << "the wall ray never hit";
  w.Step();  // a timer of the frames before the wall may switch it on once more
  Vector3 start = w.player->position();
  w.Step(12);
  EXPECT_FALSE(w.cc->enabled());
  EXPECT_NEAR(w.player->position().y - start.y, 12 * kDt, 1e-4f);
  EXPECT_NEAR(w.player->position().z, start.z, 1e-5f) << "no forward move while climbing";

  // Frames of 0.004 s: the timer of the first frame without a wall waits
  // out 0.01 s, so it switches the controller on in the fourth frame.
  wall->SetActive(false);
  // The timer starts in the first frame; 0.004 and 0.008 s have passed in the second and third,
  // still short of 0.01, and 0.012 s in the fourth. Frames of 1/60 s would be too coarse to show
  // the wait.
  w.Step(3, 0.004f);
  EXPECT_FALSE(w.cc->enabled());
  w.Step(1, 0.004f);
  EXPECT_TRUE(w.cc->enabled());
  float z = w.player->position().z;
  w.Step(1, 0.004f);
  EXPECT_NEAR(w.player->position().z - z, 10 * 0.004f, 1e-4f) << "running again";
}

TEST(PlayerMove, HoldingJumpRisesSteadily) {
  PlayerWorld w;
  w.Step(10);
  w.Key(cd::Key::Space, true);
  w.Step();
  // The height is read after the first frame with the key down, so that only frames of steady
  // rising are measured.
  float y = w.player->position().y;
  w.Step(20);
  // Each frame with the key held sets the upward speed to 8 again and then takes off one frame of
  // gravity, 20 / 60, leaving about 7.67. If gravity added up over the 20 frames, the speed would
  // be far lower. Half a second without the key takes off 10, which brings it below zero.
  EXPECT_FLOAT_EQ(w.move->moveDirection.y, 8.0f - 20.0f * kDt);
  EXPECT_NEAR((w.player->position().y - y) / (20 * kDt), 8.0f - 20.0f * kDt, 1e-3f);
  w.Key(cd::Key::Space, false);
  w.Step(30);
  EXPECT_LT(w.move->moveDirection.y, 0.0f) << "falling again, and nothing resets it on landing";
}

TEST(PlayerMove, EveryCollisionStartsAFlightAndLogsJump) {
  PlayerWorld w;
  w.Step(5);
  EXPECT_TRUE(w.flight->flying()) << "touching the ground is a collision too";
  EXPECT_GE(w.world.CountLog("Jump"), 1);
  EXPECT_EQ(w.world.CountLog("Right"), 0);

  w.flight->Animation = false;
  // The log is emptied so that the entries from touching the ground do not count. The ground goes
  // on starting flights and logging "Jump", so it is the "Right" entry that shows the post was
  // hit.
  w.world.ClearLog();
  w.AddBox("Post", "Right", {0, 1, 2}, {4, 2, 0.4f});
  w.Step(30);
  EXPECT_TRUE(w.flight->flying());
  ASSERT_GE(w.world.CountLog("Right"), 1);
  // "Right" comes first, then "Jump".
  const auto& logs = w.world.logs();
  auto right = std::find(logs.begin(), logs.end(), "Right");
  // The search begins at the first "Right", so a "Jump" logged before it cannot satisfy the check.
  EXPECT_NE(std::find(right, logs.end(), "Jump"), logs.end());
}

TEST(PlayerMove, APieceTriggerTurnsRightAndAnyTriggerSaysRight) {
  for (const char* tag : {"piece", "Untagged"}) {
    SCOPED_TRACE(tag);
    PlayerWorld w;
    w.AddBox("Zone", tag, {0, 1, 3}, {4, 2, 1}, true);
    // Thirty frames carry the player about 5 units, right through the zone at z from 2.5 to 3.5.
    // The counts therefore also show that a trigger acts once on entry and not in each frame
    // inside it.
    w.Step(30);
    bool piece = std::string(tag) == "piece";
    EXPECT_EQ(w.world.CountLog("Right"), piece ? 2 : 1);
    EXPECT_NEAR(w.move->TimeCount(), piece ? 0.1f + 0.02f : 0.1f, 1e-6f) << "grown by the physics step";
  }
}

TEST(PlayerMove, WithoutAMainCameraTheFrameFailsAtItsFirstUse) {
  PlayerWorld w;
  w.world.scene().FindActiveByName("Main Camera")->SetActive(false);
  // The error does not leave Step: it is written to the log with the object, component and method
  // it came from, and the world keeps stepping.
  w.Step(3);
  EXPECT_TRUE(w.world.LogContains("no main camera"));
  EXPECT_TRUE(w.world.LogContains("Player/PlayerMove.Update"));
}

}  // namespace
