// The way through the levels: the developer settings' level - and + race the
// chosen level at once, round the ends of the list; after the last level the
// result panel's button shows the ending with the total race time, and its
// button races level 1.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "debugpanel/DeveloperMode.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/support/GameBoot.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;

class LevelFlow : public ::testing::Test {
 protected:
  LevelFlow() : world("Empty", cd::test::TestWorld::AssetsDir()) {
    world.engine().scenes().LoadBuildList();
    DeveloperMode::Set(true);
  }

  void Boot() {
    ASSERT_NO_FATAL_FAILURE(cd::test::BootToTheFirstLevel(world));
    world.Step();
  }

  // Clicks a button of the active scene, shown or not, and lets a load it asks for happen.
  void Click(const std::string& name) {
    for (cd::Button* b : world.scene().FindAll<cd::Button>(true)) {
      if (b->gameObject()->name() != name) continue;
      b->Click();
      world.Step(3);
      return;
    }
    ADD_FAILURE() << "no button " << name;
  }

  // The number of the level root that is shown, 0 for none.
  static int ShownLevel() {
    int n = 0;
    for (const GameAssets::Object& level : GameAssets::Instance->Levels()) {
      ++n;
      if (level->activeSelf()) return n;
    }
    return 0;
  }

  cd::test::TestWorld world;
};

TEST_F(LevelFlow, LevelMinusAndPlusRaceTheChosenLevelAtOnceRoundTheEnds) {
  Boot();
  ASSERT_EQ(ShownLevel(), 1);
  struct Step {
    const char* button;
    int level;
  } steps[] = {{"LevelPlus", 2}, {"LevelPlus", 3}, {"LevelPlus", 1}, {"LevelMinus", 3}, {"LevelMinus", 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.button) + " to level " + std::to_string(s.level));
    Click(s.button);
    EXPECT_EQ(cd::Scenes::ActiveName(), "SimpleSceneGD");
    EXPECT_EQ(GameManager::Instance->LevelNumber(), s.level);
    EXPECT_EQ(ShownLevel(), s.level) << "the track itself, not only the label";
  }
  EXPECT_EQ(cd::Log::CallbackErrorCount(), 0);
}

TEST_F(LevelFlow, AfterTheLastLevelTheEndingShowsTheTotalTimeThenLevelOneIsRaced) {
  cd::InputService::AddSource(std::make_unique<cd::app::Autopilot>());
  Boot();
  Click("LevelMinus");  // round to the last level, 3
  ASSERT_EQ(ShownLevel(), 3);
  for (int frame = 0; frame < 60 * 90 && !GameAssets::Instance->WinPannel()->activeSelf(); ++frame) world.Step();
  ASSERT_TRUE(GameAssets::Instance->WinPannel()->activeSelf()) << "the race ended";
  EXPECT_EQ(GameManager::Instance->LevelNumber(), 1);

  Click("NextLevel");
  const GameObject* ending = world.scene().FindActiveByName("EndingPanel");
  ASSERT_NE(ending, nullptr) << "the ending comes before level 1";
  EXPECT_FALSE(GameAssets::Instance->WinPannel()->activeSelf());
  const std::string total = ending->GetComponentInChildren<cd::Text>()->text();
  EXPECT_EQ(total.rfind("ALL LEVELS DONE", 0), 0u) << total;
  const cd::GameObject* line = world.scene().FindActiveByName("TotalTime");
  ASSERT_NE(line, nullptr);
  const std::string text = line->GetComponent<cd::Text>()->text();
  EXPECT_EQ(text.rfind("1 level in 40.", 0), 0u) << text;
  EXPECT_EQ(cd::Scenes::ActiveName(), "SimpleSceneGD") << "no load yet";

  Click("PlayAgain");
  EXPECT_EQ(ShownLevel(), 1);
  EXPECT_EQ(world.scene().FindActiveByName("EndingPanel"), nullptr);
  EXPECT_EQ(cd::Log::CallbackErrorCount(), 0);
}

}  // namespace
