// A race through a pad chain with real physics: the hero runs into the first
// pad, is thrown onto the second over a gap in the road, and lands running on
// the far side.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/jumping/JumpWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;
using jump_test::AddHero;
using jump_test::AddPad;
using jump_test::Hero;
using runner_test::RunnerWorld;

constexpr float kPadTop = 0.4f;

TEST(PadChain, CarriesTheHeroOverAGapAndLandsItRunning) {
  RunnerWorld w;
  w.ground->SetActive(false);
  // Road, a gap from z = 12 to 24 with a pad standing in it, road again.
  w.AddBox("Near", "Ground", {0, -0.5f, 0}, {4, 1, 24});
  w.AddBox("Far", "Ground", {0, -0.5f, 44}, {4, 1, 40});
  Hero h = AddHero(w, 0, 0, /*forvardSpeed=*/8);
  jump_test::Pad first = AddPad(w, "Pad1", {0, kPadTop, 10});
  // The first arc lands 7 further on, on the second pad.
  jump_test::Pad second = AddPad(w, "Pad2", {0, kPadTop, 10 + jump_test::kArcLength});
  for (jump_test::Pad* pad : {&first, &second}) {
    // The pad's body reaches down to the road or to nothing: only its top counts.
    pad->go->GetComponent<cd::BoxCollider>()->setSize({1.2f, kPadTop, 1.2f});
    pad->go->GetComponent<cd::BoxCollider>()->setCenter({0, -kPadTop / 2, 0});
  }

  std::vector<Vector3> path;
  float highest = 0;
  float maxFactor = 0;
  for (int i = 0; i < 60 * 5; ++i) {
    w.Step();
    Vector3 p = h.runner.go->position();
    path.push_back(p);
    highest = std::max(highest, p.y);
    maxFactor = std::max(maxFactor, h.jumping->jumpFactor);
    if (p.z > 12 && p.z < 24) {
      ASSERT_GT(p.y, 0.0f) << "fell into the gap at z " << p.z;
    }
  }
  EXPECT_FLOAT_EQ(maxFactor, 2.0f) << "both pads counted";
  EXPECT_GT(highest, kPadTop + jump_test::kFirst * 0.8f) << "the arcs rise";
  EXPECT_TRUE(first.trampoline->IsActive());
  EXPECT_TRUE(second.trampoline->IsActive());
  EXPECT_GE(w.world.CountLog("RUNRUN"), 1) << "landed on the road";

  Vector3 end = h.runner.go->position();
  EXPECT_GT(end.z, 30.0f) << "running on past the gap";
  EXPECT_NEAR(end.y, runner_test::kRestY, 0.05f);
  EXPECT_TRUE(h.runner.move->isGround);
  EXPECT_FLOAT_EQ(h.jumping->jumpFactor, 0.0f) << "the chain ended on the road";
  EXPECT_FLOAT_EQ(h.flight->Speed, 5.0f);
}

}  // namespace
