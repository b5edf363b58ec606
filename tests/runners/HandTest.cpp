// The model markers: the hand side comes from the scene data.

#include "runners/Hand.h"

#include <gtest/gtest.h>

#include "runners/AimPoint.h"
#include "tests/support/TestWorld.h"

namespace {

// Loads two hands from scene text, one with its side written as a name and one as a number, and
// checks that both become the right HandSide value.
TEST(HandTest, SideComesFromTheSceneDataByNameOrNumber) {
  cd::test::TestWorld world;
  world.LoadYaml(R"(
scene: Test
objects:
  - id: 1
    name: LeftHand
    components:
      - type: Hand
        m_side: Left
  - id: 2
    name: RightHand
    components:
      - type: Hand
        m_side: 1
      - type: AimPoint
)");
  auto* left = world.scene().FindActiveByName("LeftHand")->GetComponent<Hand>();
  auto* right = world.scene().FindActiveByName("RightHand")->GetComponent<Hand>();
  // Stops here if either hand was not loaded, since the checks below dereference both pointers.
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->GetHandSide(), HandSide::Left);
  EXPECT_EQ(right->GetHandSide(), HandSide::Right);
  EXPECT_NE(world.scene().FindActiveByName("RightHand")->GetComponent<AimPoint>(), nullptr);
}

}  // namespace
