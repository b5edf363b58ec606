// The two prototype movers: PlayerMovement's nudge on a rightward drag start
// and TestMove's A/D slides along the object's own axes.

#include <gtest/gtest.h>

#include "jumping/PlayerMovement.h"
#include "jumping/TestMove.h"
#include "platform/core/Lifecycle.h"
#include "platform/math/Quaternion.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

using cd::Vector2;
using cd::Vector3;

using cd::test::kDt;

class PlayerMovementTest : public cd::test::UiFixture {};

TEST_F(PlayerMovementTest, OnlyADragStartingMainlyRightwardsNudgesTheObjectUpOnce) {
  struct Case {
    Vector2 firstMove;
    bool nudges;
  };
  const Case cases[] = {
      {{30, 0}, true}, {{30, 12}, true}, {{0, 30}, false}, {{-30, 0}, false}, {{30, 30}, false}, {{30, -30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstMove.x << "," << c.firstMove.y);
    cd::GameObject* pad = Box(canvas, "Pad", {640, 360}, {300, 300});
    // Turned a quarter about z: its own up is world -x.
    pad->setRotation(cd::Quaternion::Euler(0, 0, 90));
    pad->AddComponent<PlayerMovement>();
    world.ClearLog();
    Vector3 before = pad->position();

    Press({640, 360});
    MoveTo(Vector2(640, 360) + c.firstMove);
    MoveTo(Vector2(640, 360) + c.firstMove * 2);
    Release(Vector2(640, 360) + c.firstMove * 2);

    Vector3 expected = c.nudges ? before + pad->up() * kDt : before;
    EXPECT_LT(Vector3::Distance(pad->position(), expected), 1e-5f);
    EXPECT_EQ(world.CountLog("Hi"), c.nudges ? 1 : 0);
    cd::Destroy(pad);
    world.Step();
  }
}

TEST(TestMove, SlidesAlongItsOwnLeftAndRightWhileAOrDIsHeld) {
  struct Case {
    std::vector<cd::Key> held;
    float alongRight;  // units after 30 frames
  };
  const Case cases[] = {
      {{cd::Key::A}, -2.5f},
      {{cd::Key::D}, 2.5f},
      {{cd::Key::A, cd::Key::D}, 0.0f},
      {{cd::Key::W}, 0.0f},
  };
  for (const Case& c : cases) {
    cd::test::TestWorld world;
    cd::GameObject* go = world.Create("Mover", {1, 0, 1});
    go->setRotation(cd::Quaternion::Euler(0, 90, 0));
    go->AddComponent<TestMove>();
    for (cd::Key k : c.held) cd::InputService::Push({cd::InputEventKind::KeyDown, {}, 0, 0, k});
    world.Step(30, kDt);
    Vector3 moved = go->position() - Vector3(1, 0, 1);
    // Its own right is world -z after the quarter turn.
    EXPECT_NEAR(moved.z, -c.alongRight, 1e-4f) << cd::KeyName(c.held.front());
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
  }
}

}  // namespace
