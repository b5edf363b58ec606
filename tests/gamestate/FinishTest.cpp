// The end of a race: who wins at the finish line, what the result panel, the
// level number, the confetti and the rail camera do, and the stop zone behind
// the line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cameras/MoverCamera.h"
#include "cameras/Rail.h"
#include "gamestate/Finish.h"
#include "platform/camrig/CameraBrain.h"
#include "platform/core/Errors.h"
#include "platform/core/Lifecycle.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "tests/gamestate/TempSettings.h"
#include "tests/runners/RunnerWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;
using runner_test::Runner;
using runner_test::RunnerWorld;

constexpr Vector3 kFinishAt{0, runner_test::kRestY, 30};

// A race world with everything the finish reaches through the registry: two
// runners standing at the start, level roots, the hidden result panel, the
// confetti, the main camera with its brain and rail camera under a holder
// object, and the two closing-shot rails.
class FinishWorld {
 public:
  explicit FinishWorld(int levelNumber = 1, int levelCount = 3) {
    settings.Use();
    hero = rw.AddRunner("Hero", -1, 0);
    opponent = rw.AddRunner("Opponent", 1, 0, 0, true);
    for (int i = 0; i < levelCount; ++i) levels.emplace_back(rw.world.Create("Level" + std::to_string(i + 1)));
    panel = rw.world.Create("WinPannel");
    result = AddLabel("Result", panel);
    best = AddLabel("BestTime", panel);
    caption = AddLabel("Caption", AddChild("NextLevel", panel));
    panel->SetActive(false);
    confetti = rw.world.Create("Confetti");
    confetti->SetActive(false);

    holder = rw.world.Create("CameraHolder", {0, 0, -2});
    rw.camera->SetParent(holder, true);
    brain = rw.camera->AddComponent<cd::CameraBrain>();
    railCamera = rw.camera->AddComponent<MoverCamera>();
    rail = AddRail("RailWin", {{0, 4, 40}, {-4, 4, 44}, {0, 4, 48}});
    rail2 = AddRail("RailLose", {{0, 4, 28}, {4, 4, 32}, {0, 4, 36}});
    railCamera->rail = rail;
    railCamera->rail2 = rail2;

    GameObject* line = rw.AddBox("FinishLine", "Untagged", kFinishAt, {8, 3, 1}, true);
    finish = line->AddComponent<Finish>();
    finish->bestText = best;
    GameObject* zone = rw.AddBox("StopZone", "Untagged", {0, 1.5f, 46}, {8, 3, 2}, true);
    stop = zone->AddComponent<StopOnFinish>();

    rw.registry->setPlayer(hero.go);
    rw.registry->setEnemy(opponent.go);
    rw.registry->setLevels(levels);
    rw.registry->setWinPannel(panel);
    rw.registry->setConfetti(confetti);
    rw.state->setLevelNumber(levelNumber);
    rw.state->levelUpdate.Subscribe([this] { ++levelUpdates; });
    rw.Step();  // everything starts; the rail camera waits idle
  }

  cd::Collider* ColliderOf(const Runner& r) const { return r.go->GetComponent<cd::Collider>(); }
  void Enter(const Runner& r) { finish->OnTriggerEnter(ColliderOf(r)); }
  static int Triggers(const Runner& r, const char* param) { return RunnerWorld::Triggers(r.go->name(), param); }

  TempSettings settings;
  RunnerWorld rw;
  Runner hero;
  Runner opponent;
  std::vector<cd::Ref<GameObject>> levels;
  GameObject* panel = nullptr;
  cd::Text* result = nullptr;
  cd::Text* caption = nullptr;
  cd::Text* best = nullptr;
  GameObject* confetti = nullptr;
  GameObject* holder = nullptr;
  cd::CameraBrain* brain = nullptr;
  MoverCamera* railCamera = nullptr;
  Rail* rail = nullptr;
  Rail* rail2 = nullptr;
  Finish* finish = nullptr;
  StopOnFinish* stop = nullptr;
  int levelUpdates = 0;

 private:
  GameObject* AddChild(const std::string& name, GameObject* parent) {
    GameObject* go = rw.world.Create(name);
    go->SetParent(parent, false);
    return go;
  }
  cd::Text* AddLabel(const std::string& name, GameObject* parent) {
    auto* text = AddChild(name, parent)->AddComponent<cd::Text>();
    text->setText("");
    return text;
  }
  Rail* AddRail(const std::string& name, std::initializer_list<Vector3> points) {
    auto it = points.begin();
    GameObject* root = rw.world.Create(name, *it++);
    for (int i = 1; it != points.end(); ++it, ++i)
      rw.world.Create(name + std::to_string(i), *it)->SetParent(root, true);
    Rail* r = root->AddComponent<Rail>();
    r->isEnemy = false;
    return r;
  }
};

void ExpectNearXZ(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

struct LevelStep {
  int level;
  int roots;
  int next;
};

// A won and a lost race both move on; past the last level root the number
// wraps to 1, whatever it was before.
TEST(Finish, EitherOutcomeAdvancesTheLevelAndWrapsPastTheLastRoot) {
  const LevelStep steps[] = {{1, 3, 2}, {2, 3, 3}, {3, 3, 1}, {5, 3, 1}, {1, 1, 1}, {0, 3, 1}};
  for (bool heroFirst : {true, false}) {
    for (const LevelStep& s : steps) {
      FinishWorld w(s.level, s.roots);
      if (!heroFirst) w.Enter(w.opponent);
      w.Enter(w.hero);
      EXPECT_EQ(w.rw.state->LevelNumber(), s.next)
          << "level " << s.level << " of " << s.roots << (heroFirst ? ", won" : ", lost");
      EXPECT_EQ(w.levelUpdates, 1);
    }
  }
}

TEST(Finish, HeroFirstWinsConfettiAtOnceOpponentPlacedAfterOneSecondPanelAfterTwo) {
  FinishWorld w;
  w.Enter(w.hero);
  EXPECT_TRUE(w.finish->Victory);
  EXPECT_TRUE(w.finish->isComplete);
  EXPECT_FALSE(w.finish->isCompleteEnemy);
  EXPECT_EQ(w.result->text(), "YOU WIN");
  EXPECT_EQ(w.caption->text(), "") << "only the panel's first label is written";
  EXPECT_EQ(w.rw.state->LevelNumber(), 2);
  EXPECT_EQ(w.levelUpdates, 1);
  EXPECT_TRUE(w.confetti->activeSelf());
  EXPECT_FALSE(w.panel->activeSelf());
  // The winner is left alone.
  EXPECT_TRUE(w.hero.move->enabled());
  EXPECT_EQ(FinishWorld::Triggers(w.hero, "Sad"), 0);
  EXPECT_TRUE(w.brain->enabled());
  EXPECT_TRUE(w.railCamera->IsCompleted());

  const Vector3 opponentStart = w.opponent.go->position();
  w.rw.world.StepSeconds(0.9f);
  ExpectNearXZ(w.opponent.go->position(), opponentStart);
  w.rw.world.StepSeconds(0.2f);
  // On the line now: inside the trigger, physics hands it to the finish as
  // the second runner, which switches it off and makes it sad.
  ExpectNearXZ(w.opponent.go->position(), kFinishAt);
  w.rw.world.StepSeconds(0.1f);
  EXPECT_TRUE(w.finish->isCompleteEnemy);
  EXPECT_FALSE(w.opponent.move->enabled());
  EXPECT_EQ(FinishWorld::Triggers(w.opponent, "Sad"), 1);

  w.rw.world.StepSeconds(0.65f);  // 1.85 s after the finish
  EXPECT_FALSE(w.panel->activeSelf());
  w.rw.world.StepSeconds(0.2f);
  EXPECT_TRUE(w.panel->activeSelf());
  EXPECT_EQ(w.result->text(), "YOU WIN");
  EXPECT_EQ(w.rw.state->LevelNumber(), 2) << "the opponent's arrival does not move the level again";
  EXPECT_EQ(w.levelUpdates, 1);
  EXPECT_EQ(FinishWorld::Triggers(w.hero, "Sad"), 0);
  EXPECT_TRUE(w.hero.move->enabled());
  for (const std::string& line : w.rw.world.logs()) ADD_FAILURE() << line;
}

TEST(Finish, OpponentFirstRunsOnAndTheHeroLosesToTheRailCamera) {
  FinishWorld w;
  w.Enter(w.opponent);
  EXPECT_TRUE(w.finish->Victory);
  EXPECT_TRUE(w.finish->isCompleteEnemy);
  EXPECT_TRUE(w.opponent.move->enabled()) << "a leading opponent keeps running";
  EXPECT_EQ(FinishWorld::Triggers(w.opponent, "Sad"), 0);
  EXPECT_EQ(w.rw.state->LevelNumber(), 1);
  EXPECT_EQ(w.result->text(), "");

  const Vector3 railLoseAt = w.rail2->gameObject()->position();
  w.Enter(w.hero);
  EXPECT_FALSE(w.hero.move->enabled());
  EXPECT_EQ(FinishWorld::Triggers(w.hero, "Sad"), 1);
  EXPECT_EQ(w.rw.state->LevelNumber(), 2);
  EXPECT_EQ(w.levelUpdates, 1);
  EXPECT_EQ(w.result->text(), "YOU LOSE");
  EXPECT_FALSE(w.confetti->activeSelf());
  // The closing shot: the brain lets go, the rail camera flies rail2 facing the opponent.
  EXPECT_FALSE(w.brain->enabled());
  EXPECT_EQ(w.railCamera->rail.get(), w.rail2);
  EXPECT_EQ(w.railCamera->lookAt.get(), w.opponent.go);
  EXPECT_FALSE(w.railCamera->IsCompleted());
  EXPECT_EQ(w.rail2->gameObject()->parent(), w.holder);
  ExpectNearXZ(w.rail2->gameObject()->position(), railLoseAt);
  EXPECT_EQ(w.rail->gameObject()->parent(), nullptr);

  const Vector3 opponentAt = w.opponent.go->position();
  w.rw.world.StepSeconds(1.5f);
  ExpectNearXZ(w.opponent.go->position(), opponentAt);  // no placing on a loss
  EXPECT_FALSE(w.panel->activeSelf());
  w.rw.world.StepSeconds(0.6f);
  EXPECT_TRUE(w.panel->activeSelf());
  EXPECT_EQ(w.result->text(), "YOU LOSE");
  EXPECT_FALSE(w.confetti->activeSelf());
  EXPECT_GT(w.railCamera->CurrentSeg() + w.railCamera->Transition(), 0.0f) << "the camera flies the rail";
}

TEST(Finish, TheSecondRunnerAfterTheHeroIsStoppedAndSad) {
  FinishWorld w;
  w.Enter(w.hero);
  w.Enter(w.opponent);
  EXPECT_FALSE(w.opponent.move->enabled());
  EXPECT_EQ(FinishWorld::Triggers(w.opponent, "Sad"), 1);
  EXPECT_TRUE(w.hero.move->enabled());
  EXPECT_EQ(FinishWorld::Triggers(w.hero, "Sad"), 0);
  EXPECT_EQ(w.result->text(), "YOU WIN");
  EXPECT_EQ(w.rw.state->LevelNumber(), 2);
}

TEST(Finish, ARunnerEnteringAgainChangesNothing) {
  {
    FinishWorld w;
    w.Enter(w.hero);
    w.Enter(w.hero);  // Victory is true now: without its flag the hero would lose to itself
    EXPECT_EQ(w.result->text(), "YOU WIN");
    EXPECT_EQ(w.rw.state->LevelNumber(), 2);
    EXPECT_EQ(w.levelUpdates, 1);
    EXPECT_TRUE(w.hero.move->enabled());
    EXPECT_EQ(FinishWorld::Triggers(w.hero, "Sad"), 0);
    EXPECT_TRUE(w.brain->enabled());
  }
  {
    FinishWorld w;
    w.Enter(w.opponent);
    w.Enter(w.opponent);  // the leader crossing again is not made the loser
    EXPECT_TRUE(w.opponent.move->enabled());
    EXPECT_EQ(FinishWorld::Triggers(w.opponent, "Sad"), 0);
    EXPECT_EQ(w.rw.state->LevelNumber(), 1);
  }
}

TEST(Finish, AColliderWithoutARunnerDoesNotCountAsFirst) {
  FinishWorld w;
  GameObject* crate = w.rw.AddBox("Crate", "Player", {5, 0.5f, 30}, {1, 1, 1});
  w.finish->OnTriggerEnter(crate->GetComponent<cd::Collider>());
  EXPECT_FALSE(w.finish->Victory);
  w.Enter(w.hero);
  EXPECT_EQ(w.result->text(), "YOU WIN");
  EXPECT_TRUE(w.hero.move->enabled());
}

TEST(Finish, MissingCameraPiecesFailTheCallbackInsteadOfCrashing) {
  FinishWorld w;
  cd::Destroy(w.railCamera);
  w.rw.Step();
  w.Enter(w.opponent);
  EXPECT_THROW(w.Enter(w.hero), cd::MissingReferenceError);
}

TEST(StopOnFinish, OnlyRunnersTaggedPlayerCount) {
  FinishWorld w;
  w.opponent.move->forvardSpeed = 7.6f;
  for (const char* tag : {"Untagged", "Enemy"}) {
    w.opponent.go->setTag(tag);
    w.stop->OnTriggerEnter(w.ColliderOf(w.opponent));
    EXPECT_FLOAT_EQ(w.opponent.move->forvardSpeed, 7.6f) << tag;
  }
  EXPECT_EQ(FinishWorld::Triggers(w.opponent, "Dancing"), 0);
  GameObject* prop = w.rw.AddBox("Prop", "Player", {5, 0.5f, 46}, {1, 1, 1});
  w.stop->OnTriggerEnter(prop->GetComponent<cd::Collider>());  // tagged, but no runner: ignored
  EXPECT_TRUE(w.brain->enabled());
  EXPECT_FALSE(w.stop->isFinish);
  EXPECT_TRUE(w.rw.world.logs().empty());
}

TEST(StopOnFinish, TheOpponentOnlyStopsAndDances) {
  FinishWorld w;
  w.opponent.move->forvardSpeed = 7.6f;
  w.stop->OnTriggerEnter(w.ColliderOf(w.opponent));
  EXPECT_EQ(w.opponent.move->forvardSpeed, 0.0f);
  EXPECT_EQ(FinishWorld::Triggers(w.opponent, "Dancing"), 1);
  EXPECT_TRUE(w.opponent.move->enabled());
  EXPECT_TRUE(w.brain->enabled());
  EXPECT_TRUE(w.railCamera->IsCompleted());
  EXPECT_EQ(w.railCamera->lookAt.get(), nullptr);
  EXPECT_EQ(w.rail->gameObject()->parent(), nullptr);
  EXPECT_FALSE(w.stop->isFinish);
}

TEST(StopOnFinish, TheHeroStopsDancesAndStartsTheRailCameraReparentingOnlyOnce) {
  FinishWorld w;
  w.hero.move->forvardSpeed = 8;
  const Vector3 railAt = w.rail->gameObject()->position();
  w.stop->OnTriggerEnter(w.ColliderOf(w.hero));
  EXPECT_EQ(w.hero.move->forvardSpeed, 0.0f);
  EXPECT_EQ(FinishWorld::Triggers(w.hero, "Dancing"), 1);
  EXPECT_FALSE(w.brain->enabled());
  EXPECT_EQ(w.railCamera->lookAt.get(), w.hero.go);
  EXPECT_FALSE(w.railCamera->IsCompleted());
  EXPECT_EQ(w.railCamera->rail.get(), w.rail) << "the stop zone keeps the rail it finds";
  EXPECT_EQ(w.rail->gameObject()->parent(), w.holder);
  ExpectNearXZ(w.rail->gameObject()->position(), railAt);
  EXPECT_TRUE(w.stop->isFinish);

  // A later entry does everything again except moving the rail.
  w.rail->gameObject()->SetParent(nullptr, true);
  w.railCamera->setIsCompleted(true);
  w.railCamera->lookAt = w.opponent.go;
  w.brain->setEnabled(true);
  w.hero.move->forvardSpeed = 3;
  w.stop->OnTriggerEnter(w.ColliderOf(w.hero));
  EXPECT_EQ(w.rail->gameObject()->parent(), nullptr);
  EXPECT_EQ(w.hero.move->forvardSpeed, 0.0f);
  EXPECT_EQ(FinishWorld::Triggers(w.hero, "Dancing"), 2);
  EXPECT_FALSE(w.brain->enabled());
  EXPECT_EQ(w.railCamera->lookAt.get(), w.hero.go);
  EXPECT_FALSE(w.railCamera->IsCompleted());
}

}  // namespace

// The race time runs from the scene's first frame (the level waits frozen
// behind the tap) to the hero's crossing; only a won race can set a best.
TEST(Finish, AWonRaceKeepsTheBestTimeOnlyWhenItBeatsTheStoredOne) {
  struct Race {
    float seconds;
    bool won;
    const char* line;
  };
  const Race races[] = {
      {2.0f, false, ""},  // a loss stores nothing
      {3.0f, true, "BEST 3.00 s  <color=#FFD23F>NEW BEST</color>"},
      {4.0f, true, "BEST 3.00 s"},
      {3.0f, true, "BEST 3.00 s"},  // a tie is no new best
      {2.5f, false, "BEST 3.00 s"},
      {2.5f, true, "BEST 2.50 s  <color=#FFD23F>NEW BEST</color>"},
  };
  TempSettings settings;
  for (const Race& r : races) {
    FinishWorld w;
    // Every race's engine reads the one folder, as the game's runs do.
    settings.Use();
    w.rw.world.StepSeconds(r.seconds);
    if (!r.won) w.Enter(w.opponent);
    w.Enter(w.hero);
    EXPECT_EQ(w.best->text(), r.line) << r.seconds << " s, " << (r.won ? "won" : "lost");
    EXPECT_EQ(w.result->text(), r.won ? "YOU WIN" : "YOU LOSE") << "the result stays the panel's first label";
    EXPECT_TRUE(cd::Settings::Save());
  }
}
