// The hero's jump chain: pad contacts, the growing arcs, the chain's end on
// the road, ground reports to the runner, and the water and turbo effects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/jumping/JumpWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;
using jump_test::AddHero;
using jump_test::AddPad;
using jump_test::Hero;
using jump_test::Pad;
using jump_test::Tagged;
using jump_test::Touching;
using runner_test::RunnerWorld;

// Contacts are handed over by hand here: the hero hangs in the air, with no
// road under it and pads that physics does not see.
struct HandWorld {
  RunnerWorld w;
  Hero h;
  GameObject* road = nullptr;
  HandWorld() {
    w.ground->SetActive(false);
    h = AddHero(w);
    road = Tagged(w, "Road", "Ground");
  }
};

TEST(Jumping, EveryPadInARowThrowsHigherAndFasterUpToTheCaps) {
  HandWorld hw;
  RunnerWorld& w = hw.w;
  Hero& h = hw.h;
  // The middle point leans: its own up axis points along -x, so the per-pad
  // nudge moves it across while the chain sets its height.
  h.middle->setLocalRotation(cd::Quaternion::Euler(0, 0, 90));
  Pad pad = AddPad(w, "Pad", {0.5f, 0, 4}, /*solid=*/false);
  GameObject* bare = Tagged(w, "Bare", "Jump", {-0.5f, 0, 9});
  w.Step();

  struct Want {
    float speed;
    float height;
    const char* trigger;
  };
  const std::vector<Want> wants = {
      {7, jump_test::kFirst, "Jump"},           {9, jump_test::kSecond, "Jump"},
      {10, jump_test::kThird, "JumpRotate720"}, {10, jump_test::kThird, "JumpRotate720"},
      {10, jump_test::kThird, "JumpRotate720"},
  };
  int jumps = 0, spins = 0;
  for (std::size_t i = 0; i < wants.size(); ++i) {
    SCOPED_TRACE("pad " + std::to_string(i + 1));
    GameObject* hit = i % 2 == 0 ? pad.go : bare;
    h.jumping->OnCollisionEnter(Touching(hit));
    w.Step();
    EXPECT_FLOAT_EQ(h.jumping->jumpFactor, static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(h.flight->Speed, wants[i].speed);
    EXPECT_FLOAT_EQ(h.middle->localPosition().y, wants[i].height);
    EXPECT_NEAR(h.middle->localPosition().x, -0.5f * static_cast<float>(i + 1), 1e-4f);
    ASSERT_TRUE(h.flight->flying());
    // The flight leaves from the pad the hero was snapped onto.
    EXPECT_FLOAT_EQ(h.flight->parabolaFly->parabolas[0].A.z, hit->position().z);
    (std::string(wants[i].trigger) == "Jump" ? jumps : spins)++;
    EXPECT_EQ(RunnerWorld::Triggers("Hero", "Jump"), jumps);
    EXPECT_EQ(RunnerWorld::Triggers("Hero", "JumpRotate720"), spins);
    EXPECT_FALSE(h.runner.move->isGround);
  }
  EXPECT_EQ(w.world.CountLog("360"), 1);
  EXPECT_EQ(w.world.CountLog("720"), 3);
  EXPECT_TRUE(pad.trampoline->IsActive());
}

TEST(Jumping, AThirdPadRaisesTheViewForAMomentOnly) {
  HandWorld hw;
  RunnerWorld& w = hw.w;
  Hero& h = hw.h;
  Pad pad = AddPad(w, "Pad", {0, 0, 4}, /*solid=*/false);
  w.Step();
  for (int i = 0; i < 2; ++i) h.jumping->OnCollisionEnter(Touching(pad.go));
  EXPECT_FLOAT_EQ(h.runner.move->CameraUp, 0.0f);
  h.jumping->OnCollisionEnter(Touching(pad.go));
  EXPECT_FLOAT_EQ(h.runner.move->CameraUp, 2.0f);
  w.Step();
  w.Step();
  EXPECT_FLOAT_EQ(h.runner.move->CameraUp, 0.0f);
}

TEST(Jumping, TheChainEndsOnlyAfterRestingOnTheRoad) {
  HandWorld hw;
  RunnerWorld& w = hw.w;
  Hero& h = hw.h;
  Pad pad = AddPad(w, "Pad", {0, 0, 4}, /*solid=*/false);
  w.Step();
  h.jumping->OnCollisionEnter(Touching(pad.go));
  h.jumping->OnCollisionEnter(Touching(pad.go));
  ASSERT_FLOAT_EQ(h.jumping->jumpFactor, 2.0f);

  // Landing on the road and bouncing onto a pad within 0.1 s goes on counting.
  w.Step(2);
  h.jumping->OnCollisionEnter(Touching(hw.road));
  EXPECT_TRUE(h.runner.move->isGround);
  w.Step(3);
  h.jumping->OnCollisionStay(Touching(hw.road));
  EXPECT_FLOAT_EQ(h.jumping->jumpFactor, 2.0f) << "0.05 s on the road";
  h.jumping->OnCollisionEnter(Touching(pad.go));
  EXPECT_FLOAT_EQ(h.jumping->jumpFactor, 3.0f);
  EXPECT_FALSE(h.runner.move->isGround);

  // Resting past 0.1 s after the landing ends it: count, arc and speed go back.
  h.jumping->OnCollisionEnter(Touching(hw.road));
  w.Step(7);
  h.jumping->OnCollisionStay(Touching(hw.road));
  EXPECT_FLOAT_EQ(h.jumping->jumpFactor, 0.0f);
  EXPECT_FLOAT_EQ(h.middle->localPosition().y, jump_test::kFirst);
  EXPECT_FLOAT_EQ(h.flight->Speed, 5.0f);
  EXPECT_FLOAT_EQ(h.jumping->parabolaStartSpeed(), 5.0f);

  // Touching anything but the road is not standing on it.
  GameObject* wall = Tagged(w, "Wall", "Vertical");
  h.jumping->OnCollisionEnter(Touching(wall));
  EXPECT_FALSE(h.runner.move->isGround);
}

TEST(Jumping, WadingIsNotStandingOnTheRoadButTheChainStillEnds) {
  HandWorld hw;
  RunnerWorld& w = hw.w;
  Hero& h = hw.h;
  Pad pad = AddPad(w, "Pad", {0, 0, 4}, /*solid=*/false);
  w.Step();
  h.jumping->setIsWater(true);
  h.jumping->OnCollisionEnter(Touching(pad.go));
  const float since = h.jumping->lastContinueRefresh;
  w.Step(3);
  h.jumping->OnCollisionEnter(Touching(hw.road));
  EXPECT_FALSE(h.runner.move->isGround);
  EXPECT_FLOAT_EQ(h.jumping->lastContinueRefresh, since);
  w.Step(4);
  h.jumping->OnCollisionStay(Touching(hw.road));
  EXPECT_FLOAT_EQ(h.jumping->jumpFactor, 0.0f);
}

TEST(Jumping, WaterAndTurboZonesPlayTheHerosEffects) {
  RunnerWorld w;
  Hero h = AddHero(w);
  GameObject* water = w.AddBox("Water", "Water", {0, 0.5f, 30}, {4, 1, 4}, true);
  GameObject* turbo = w.AddBox("Turbo", "Accelerate", {0, 0.5f, 40}, {4, 1, 1}, true);
  w.Step();
  auto* waterZone = water->GetComponent<cd::Collider>();
  auto* turboZone = turbo->GetComponent<cd::Collider>();

  h.jumping->OnTriggerEnter(waterZone);
  EXPECT_TRUE(h.water->isPlaying());
  EXPECT_FALSE(h.turbo->isPlaying());
  EXPECT_EQ(RunnerWorld::Triggers("Hero", "RunWater"), 1);
  EXPECT_EQ(w.world.CountLog("WAter"), 1);
  // Leaving while not running (on a wall) keeps the splash going.
  h.runner.move->isRun = false;
  h.jumping->OnTriggerExit(waterZone);
  EXPECT_TRUE(h.water->isPlaying());
  EXPECT_EQ(RunnerWorld::Triggers("Hero", "Run"), 1);
  h.runner.move->isRun = true;
  h.jumping->OnTriggerExit(waterZone);
  EXPECT_FALSE(h.water->isPlaying());

  h.jumping->OnTriggerEnter(turboZone);
  EXPECT_TRUE(h.turbo->isPlaying());
  h.jumping->OnTriggerExit(turboZone);
  EXPECT_FALSE(h.turbo->isPlaying());
  EXPECT_EQ(w.world.CountLog("Accel"), 2);
}

TEST(Jumping, ASwitchedOffJumpLogicIgnoresEveryContact) {
  HandWorld hw;
  RunnerWorld& w = hw.w;
  Hero& h = hw.h;
  Pad pad = AddPad(w, "Pad", {0, 0, 4}, /*solid=*/false);
  w.Step();
  h.runner.move->isGround = true;
  h.jumping->setEnabled(false);
  h.jumping->OnCollisionEnter(Touching(pad.go));
  EXPECT_FLOAT_EQ(h.jumping->jumpFactor, 0.0f);
  EXPECT_FALSE(h.flight->flying());
  EXPECT_TRUE(h.runner.move->isGround);
}

TEST(Jumping, APadWithoutAPathFailsThatContactOnly) {
  HandWorld hw;
  RunnerWorld& w = hw.w;
  Hero& h = hw.h;
  Pad pad = AddPad(w, "Pad", {0, 0, 4}, /*solid=*/false);
  w.Step();
  h.flight->ParabolaRoot->child(0)->SetActive(false);
  EXPECT_THROW(h.jumping->OnCollisionEnter(Touching(pad.go)), ParabolaPointsError);
  EXPECT_FALSE(h.flight->flying());
  h.flight->ParabolaRoot->child(0)->SetActive(true);
  h.jumping->OnCollisionEnter(Touching(pad.go));
  EXPECT_TRUE(h.flight->flying());
}

}  // namespace
