// The game state and the scene registry: what survives a scene load, and how
// a level scene lays itself out from the game state.

#include <gtest/gtest.h>

#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Text.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::test::TestWorld;

// The component wakes at once here, because no scene is loading: Instance is already set on
// return, without a step.
GameManager* AddGameState(TestWorld& world) { return world.Create("GameManager")->AddComponent<GameManager>(); }

TEST(GameManager, StartsAtLevelOneWithNoThemeAndTheMainRig) {
  TestWorld world;
  GameManager* gm = AddGameState(world);
  EXPECT_EQ(GameManager::Instance.get(), gm);
  EXPECT_EQ(gm->LevelNumber(), 1);
  EXPECT_EQ(gm->CamNumber(), 0);
  EXPECT_FALSE(gm->isActiveCam());
}

// Raising levelRestart adds its argument to the level number and then raises levelUpdate. From 1,
// -1 gives 0, and two raises of +1 give 2. The counter reads 2 and not 3 because it subscribes
// after the first raise.
TEST(GameManager, LevelRestartMovesTheLevelWithoutBounds) {
  TestWorld world;
  GameManager* gm = AddGameState(world);
  gm->levelRestart.Raise(-1);
  EXPECT_EQ(gm->LevelNumber(), 0);  // no subscribers to levelUpdate: nothing else happens
  int updates = 0;
  gm->levelUpdate.Subscribe([&] { ++updates; });
  gm->levelRestart.Raise(+1);
  gm->levelRestart.Raise(+1);
  EXPECT_EQ(gm->LevelNumber(), 2);
  EXPECT_EQ(updates, 2);
}

TEST(GameManager, DestroyUnsubscribesAndEmptiesTheInstance) {
  TestWorld world;
  GameManager* gm = AddGameState(world);
  cd::Destroy(gm->gameObject());
  // Destruction is completed by the step, so Instance is read only after it.
  world.Step();
  // A destroyed instance reads as empty instead of dangling.
  EXPECT_FALSE(GameManager::Instance);
}

TEST(GameManager, ValuesSurviveASceneLoad) {
  TestWorld world;
  GameManager* gm = AddGameState(world);
  gm->setCamNumber(2);
  gm->setIsActiveCam(true);
  // The level starts at 1, so +2 gives the 3 expected after the load.
  gm->levelRestart.Raise(+2);
  world.engine().scenes().CreateEmpty("Next");
  world.Step();
  // Stops the test unless the same object is still alive, since the lines below read through the
  // old pointer.
  ASSERT_EQ(GameManager::Instance.get(), gm);
  EXPECT_EQ(gm->CamNumber(), 2);
  EXPECT_TRUE(gm->isActiveCam());
  EXPECT_EQ(gm->LevelNumber(), 3);
  // The object sits in the persistent scene, which is why replacing the current scene leaves it
  // alone.
  EXPECT_EQ(gm->gameObject()->scene(), &world.engine().scenes().persistent());
}

// A level scene: three level roots, two camera rigs and the registry's label.
struct LevelScene {
  GameObject* levels[3];
  GameObject* mainRig;
  GameObject* secondRig;
  cd::Text* label;
  GameAssets* registry;
};

// Lays the scene out as a side effect of activation, so callers can check the result without a
// step. A game state has to exist, with its values set, before this call; otherwise the roots and
// rigs keep the state they were given here.
LevelScene BuildLevelScene(TestWorld& world, bool storedActive) {
  LevelScene s{};
  cd::Scene& scene = world.scene();
  scene.BeginLoading();  // as the loader does: everything wakes together
  std::vector<cd::Ref<GameObject>> roots;
  for (int i = 0; i < 3; ++i) {
    s.levels[i] = world.Create("Level" + std::to_string(i + 1));
    s.levels[i]->SetActive(storedActive);
    roots.emplace_back(s.levels[i]);
  }
  s.mainRig = world.Create("MainRig");
  s.secondRig = world.Create("SecondRig");
  s.label = world.Create("Label")->AddComponent<cd::Text>();
  s.registry = world.Create("GameAssets")->AddComponent<GameAssets>();
  s.registry->setLevels(roots);
  s.registry->setMainCamRig(cd::Ref<GameObject>(s.mainRig));
  s.registry->setSecondCamRig(cd::Ref<GameObject>(s.secondRig));
  s.registry->setLevelNumber(cd::Ref<cd::Text>(s.label));
  // Comes last because the registry uses its levels, rigs and label as it wakes.
  scene.Activate();
  return s;
}

// The level number, whether the roots are stored active, and which of the three should be active
// afterwards.
struct LevelCase {
  int level;
  bool stored;
  bool active[3];
};

// Root i is active when the level number is i + 1, so level 2 picks the middle root. Numbers
// without a root, here 0, 4 and -1, leave all three off. Mixing the stored states shows that roots
// are switched both on and off.
TEST(GameAssets, ActivatesOnlyTheLevelRootOfTheLevelNumber) {
  const LevelCase cases[] = {
      {1, false, {true, false, false}}, {2, true, {false, true, false}},  {3, true, {false, false, true}},
      {0, true, {false, false, false}}, {4, true, {false, false, false}}, {-1, false, {false, false, false}},
  };
  for (const LevelCase& c : cases) {
    TestWorld world;
    AddGameState(world)->setLevelNumber(c.level);
    LevelScene s = BuildLevelScene(world, c.stored);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(s.levels[i]->activeSelf(), c.active[i]) << "level " << c.level << " root " << i;
    EXPECT_EQ(GameAssets::Instance.get(), s.registry);
    // Three roots give 3 + 1 = 4 whatever the level number is, even when no root matches.
    EXPECT_EQ(s.label->text(), "4");  // written once per entry: the count plus one
  }
}

// Both rigs are created active, so exactly one has to be switched off, and the stored flag decides
// which.
TEST(GameAssets, CameraRigsFollowTheStoredMode) {
  for (bool second : {false, true}) {
    TestWorld world;
    AddGameState(world)->setIsActiveCam(second);
    LevelScene s = BuildLevelScene(world, true);
    EXPECT_EQ(s.mainRig->activeSelf(), !second);
    EXPECT_EQ(s.secondRig->activeSelf(), second);
  }
}

// The registry still sets its Instance, but with no game state to follow it switches nothing: all
// roots and both rigs stay on, and the label is never written.
TEST(GameAssets, WithoutAGameStateTheSceneKeepsItsLayout) {
  TestWorld world;
  LevelScene s = BuildLevelScene(world, true);
  EXPECT_EQ(GameAssets::Instance.get(), s.registry);
  for (GameObject* level : s.levels) EXPECT_TRUE(level->activeSelf());
  EXPECT_TRUE(s.mainRig->activeSelf());
  EXPECT_TRUE(s.secondRig->activeSelf());
  EXPECT_EQ(s.label->text(), "");
}

}  // namespace
