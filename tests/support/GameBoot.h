#pragma once
// Starts the game as a player's start does: the build list, the boot scene,
// then frames until the first level has made the game's registry. Header-only,
// so that only the tests that link the game state include it. Call it under
// ASSERT_NO_FATAL_FAILURE: it fails when the first level does not load.

#include <gtest/gtest.h>

#include "gamestate/GameAssets.h"
#include "platform/core/SceneManager.h"
#include "tests/support/TestWorld.h"

namespace cd::test {

inline void BootToTheFirstLevel(TestWorld& world) {
  world.engine().scenes().LoadBuildList();
  world.engine().scenes().LoadNow("Boot");
  for (int i = 0; i < 120 && !GameAssets::Instance; ++i) world.Step();
  ASSERT_TRUE(GameAssets::Instance) << "the first level did not load";
}

}  // namespace cd::test
