// The development track end to end: both runners go round the circuit on
// their own, over the wall, through the rope and the turbo pad and across the
// four face-change triggers, without a single error.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "runners/MoveHero.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;

TEST(TestTrack, BothRunnersLapTheCircuitThroughEveryElement) {
  cd::test::TestWorld world;
  world.engine().scenes().SetBuildList({"TestTrack"});
  cd::Scene& scene = world.engine().scenes().LoadNow("TestTrack");
  GameObject* hero = scene.FindActiveByName("Hero");
  GameObject* opponent = scene.FindActiveByName("Opponent");
  ASSERT_TRUE(hero && opponent);
  auto* heroMove = hero->GetComponent<MoveHero>();

  std::vector<StateRotation> heroFaces{StateRotation::Top};
  float heroTop = 0;
  bool crownSeen = false;
  for (int frame = 0; frame < 60 * 45; ++frame) {
    world.Step();
    if (heroMove->stateRotation != heroFaces.back()) heroFaces.push_back(heroMove->stateRotation);
    heroTop = std::max(heroTop, hero->position().y);
    crownSeen = crownSeen || heroMove->crown->activeSelf();
  }

  for (std::size_t i = 0; i < world.logs().size(); ++i) {
    EXPECT_TRUE(world.logTypes()[i] == cd::LogType::Log) << world.logs()[i];
  }
  const std::vector<StateRotation> lap = {StateRotation::Top, StateRotation::Right, StateRotation::Bottom,
                                          StateRotation::Left, StateRotation::Top};
  ASSERT_GE(heroFaces.size(), lap.size());
  EXPECT_TRUE(std::equal(lap.begin(), lap.end(), heroFaces.begin())) << "Top, Right, Bottom, Left, Top";
  EXPECT_GT(heroTop, 1.5f) << "over the wall";
  EXPECT_GE(world.CountLog("Accel"), 1) << "the hero crossed the turbo pad";
  EXPECT_GE(world.CountLog("Opponent"), 4) << "the opponent took the turns too";
  EXPECT_TRUE(crownSeen) << "the faster hero led at some point";
}

}  // namespace
