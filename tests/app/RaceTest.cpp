// Whole races on the real assets, headless: the boot scene, the preloader's
// load of the first level, the tap to play, the race and its result, and the
// result panel's button that loads the next level.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Game.h"
#include "app/RaceReport.h"
#include "cameras/MoverCamera.h"
#include "cameras/Rail.h"
#include "debugpanel/DeveloperMode.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "platform/camrig/CameraBrain.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "runners/MoveHero.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"
#include "tests/support/alloc/AllocationCount.h"

namespace {

using cd::GameObject;
using cd::app::RaceOutcome;

// A race as app/Game.cpp runs it headless: frames of 1/60 s from the boot
// scene, input from one source, the race report read after every frame. It
// also notes the game time at which the result was written (the finish) and
// at which the panel showed.
class Race {
 public:
  explicit Race(std::unique_ptr<cd::InputSource> input) : world("Empty", cd::test::TestWorld::AssetsDir()) {
    cd::Trace::CaptureInMemory();
    world.engine().scenes().LoadBuildList();
    cd::InputService::AddSource(std::move(input));
    world.engine().scenes().LoadNow("Boot");
  }

  /// Plays until the result panel shows (at most two minutes of frames).
  std::optional<RaceOutcome> Run() {
    for (int frame = 0; frame < 60 * 120; ++frame) {
      world.Step();
      GameAssets* registry = GameAssets::Instance.get();
      if (registry && finishedAt < 0) {
        const cd::Text* label = registry->WinPannel()->GetComponentInChildren<cd::Text>(true);
        if (label && !label->text().empty()) finishedAt = cd::Time::timeAsDouble();
      }
      if (auto outcome = report.Update()) {
        panelAt = cd::Time::timeAsDouble();
        return outcome;
      }
    }
    return std::nullopt;
  }

  /// Log lines that are errors or errors caught by the frame loop.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < world.logs().size(); ++i) {
      cd::LogType t = world.logTypes()[i];
      if (t == cd::LogType::Error || t == cd::LogType::Exception || t == cd::LogType::Assert)
        out.push_back(world.logs()[i]);
    }
    return out;
  }

  cd::test::TestWorld world;
  cd::app::RaceReport report;
  double finishedAt = -1;
  double panelAt = -1;
};

std::unique_ptr<cd::InputSource> Script(const std::string& text) {
  std::vector<std::string> errors;
  auto script = cd::ScriptedInput::Parse(text, "tap.txt", errors);
  for (const auto& e : errors) ADD_FAILURE() << e;
  return script;
}

int CountTrace(const std::string& text) {
  int n = 0;
  for (const std::string& line : cd::Trace::Lines()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

GameObject* ActiveMainCamera() {
  auto cameras = cd::Scenes::Active()->FindActiveWithTag("MainCamera");
  return cameras.empty() ? nullptr : cameras.front();
}

TEST(Race, TheAutopilotWinsLevelOneAndTheNextLevelButtonLoadsLevelTwo) {
  Race race(std::make_unique<cd::app::Autopilot>());
  std::optional<RaceOutcome> outcome = race.Run();
  ASSERT_TRUE(outcome) << "no result within two minutes";
  EXPECT_EQ(outcome->result, "YOU WIN");
  EXPECT_EQ(outcome->nextLevel, 2);
  EXPECT_GT(outcome->raceSeconds, 20.0);
  // The panel shows two seconds of game time after the finish, in the first frame that reaches them.
  EXPECT_GE(race.panelAt - race.finishedAt, 2.0 - 1e-6);
  EXPECT_LE(race.panelAt - race.finishedAt, 2.0 + 1.0 / 60.0 + 1e-6);
  EXPECT_TRUE(GameAssets::Instance->Confetti()->activeSelf());
  EXPECT_EQ(CountTrace("\"obj\":\"Opponent\",\"param\":\"Sad\""), 1);

  // Behind the line the hero stops and dances, and the rail camera takes the
  // closing shot looking at it.
  race.world.StepSeconds(1.0f);
  GameObject* hero = GameAssets::Instance->Player().get();
  EXPECT_EQ(hero->GetComponent<MoveHero>()->forvardSpeed, 0.0f);
  EXPECT_EQ(CountTrace("\"obj\":\"Hero\",\"param\":\"Dancing\""), 1);
  EXPECT_EQ(CountTrace("\"obj\":\"Hero\",\"param\":\"Sad\""), 0);
  GameObject* camera = ActiveMainCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_FALSE(camera->GetComponent<cd::CameraBrain>()->enabled());
  auto* railCamera = camera->GetComponent<MoverCamera>();
  EXPECT_EQ(railCamera->rail->gameObject()->name(), "CameraRailWin");
  EXPECT_EQ(railCamera->lookAt.get(), hero);
  for (const std::string& e : race.Errors()) ADD_FAILURE() << e;

  GameObject* next = cd::Scenes::Active()->FindActiveByName("NextLevel");
  ASSERT_NE(next, nullptr);
  const GameAssets* before = GameAssets::Instance.get();
  next->GetComponent<cd::Button>()->Click();
  race.world.Step();
  ASSERT_TRUE(GameAssets::Instance);
  EXPECT_NE(GameAssets::Instance.get(), before) << "a fresh scene";
  EXPECT_EQ(cd::Scenes::ActiveName(), "SimpleSceneGD");
  const auto& levels = GameAssets::Instance->Levels();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_FALSE(levels[0]->activeSelf());
  EXPECT_TRUE(levels[1]->activeSelf());
  EXPECT_FALSE(levels[2]->activeSelf());
  race.world.Step();
  EXPECT_EQ(cd::Time::timeScale(), 0.0f) << "the new level waits for the tap";
  EXPECT_TRUE(GameAssets::Instance->TapToPlay()->activeSelf());
  EXPECT_EQ(GameManager::Instance->LevelNumber(), 2);
  for (const std::string& e : race.Errors()) ADD_FAILURE() << e;
}

TEST(Race, TheAutopilotLiftsItsFingerWhenTheLevelIsReplacedMidRaceAndWinsTheNewOne) {
  Race race(std::make_unique<cd::app::Autopilot>());
  // Into the race, steering (the finger is down), then the level restarts
  // under it, as the restart button or a hot reload does.
  race.world.StepSeconds(8.0f);
  ASSERT_FALSE(GameAssets::Instance->TapToPlay()->activeSelf());
  cd::Scenes::LoadAsync(1);
  std::optional<RaceOutcome> outcome = race.Run();
  ASSERT_TRUE(outcome) << "no result within two minutes of the restart";
  EXPECT_EQ(outcome->result, "YOU WIN");
  for (const std::string& e : race.Errors()) ADD_FAILURE() << e;
}

TEST(Race, EveryLevelStandsStillFromItsFirstFrameUntilTheTap) {
  for (const char* level : {"SimpleSceneGD", "2", "3", "4", "5"}) {
    SCOPED_TRACE(level);
    cd::test::TestWorld world("Empty", cd::test::TestWorld::AssetsDir());
    cd::SceneManager& scenes = world.engine().scenes();
    scenes.LoadBuildList();
    scenes.LoadNow("Boot");
    cd::Scene& scene = scenes.LoadNow(level);
    GameObject* hero = scene.FindActiveByName("Hero");
    GameObject* opponent = scene.FindActiveByName("Opponent");
    ASSERT_TRUE(hero && opponent);
    const cd::Vector3 heroAt = hero->position();
    const cd::Vector3 opponentAt = opponent->position();
    world.Step(30);
    // The first frame too: its Start freezes time before anything moves.
    EXPECT_EQ(world.engine().time().fixedTime, 0.0) << "physics stepped before the tap";
    EXPECT_EQ(cd::Time::timeAsDouble(), 0.0);
    EXPECT_EQ(hero->position(), heroAt);
    EXPECT_EQ(opponent->position(), opponentAt);
  }
}

TEST(Race, AHeroThatOnlyTapsLosesAndTheRailCameraWatchesTheOpponent) {
  Race race(Script("frame 30 down 640 360\nframe 31 up 640 360\n"));
  std::optional<RaceOutcome> outcome = race.Run();
  ASSERT_TRUE(outcome) << "no result within two minutes";
  EXPECT_EQ(outcome->result, "YOU LOSE");
  EXPECT_EQ(outcome->nextLevel, 2) << "a lost race moves on too";
  EXPECT_FALSE(GameAssets::Instance->Player()->GetComponent<MoveHero>()->enabled());
  EXPECT_FALSE(GameAssets::Instance->Confetti()->activeSelf());
  GameObject* camera = ActiveMainCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_FALSE(camera->GetComponent<cd::CameraBrain>()->enabled());
  auto* railCamera = camera->GetComponent<MoverCamera>();
  EXPECT_EQ(railCamera->rail, railCamera->rail2);
  EXPECT_EQ(railCamera->rail->gameObject()->name(), "CameraRailLose");
  EXPECT_EQ(railCamera->lookAt.get(), GameAssets::Instance->Enemy().get());
  for (const std::string& e : race.Errors()) ADD_FAILURE() << e;
}

// A drifting hand steered this hero off a turn's edge; it used to fall for
// ever and the run ended at the frame cap with no result.
TEST(Race, AHeroThatFallsOffTheTrackIsPutBackWhereItLeftItAndTheRaceEnds) {
  Race race(std::make_unique<cd::app::Autopilot>(8819743965022569980ULL, 1.0f));
  std::optional<RaceOutcome> outcome = race.Run();
  ASSERT_TRUE(outcome) << "no result within two minutes";
  EXPECT_GE(CountTrace("fell off the track and is put back"), 1);
  EXPECT_GT(GameAssets::Instance->Player()->position().y, -20.0f);
  for (const std::string& e : race.Errors()) ADD_FAILURE() << e;
}

TEST(Race, ARunThatReachesTheFrameCapWithoutAResultFailsAndSaysSo) {
  cd::test::TempAssets data;
  // No tap: the race never starts.
  cd::test::GameRun run = cd::test::RunGame("--headless --quiet --level 1 --data-dir '" + data.dir() + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no race result after 36000 frames"), std::string::npos) << run.err;
}

using cd::test::ReadFile;

TEST(Race, TheSameHeadlessRunTwiceGivesTheSameTraceByteForByte) {
  cd::test::TempAssets out;
  std::string traces[2];
  std::string printed[2];
  for (int run = 0; run < 2; ++run) {
    cd::app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.quiet = true;
    o.assetsDir = cd::test::TestWorld::AssetsDir();
    o.traceFile = out.dir() + "/trace" + std::to_string(run) + ".jsonl";
    o.watch = {"Hero", "Opponent"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(cd::app::RunGame(o), 0);
    printed[run] = testing::internal::GetCapturedStdout();
    traces[run] = ReadFile(o.traceFile);
  }
  EXPECT_EQ(printed[0].rfind("YOU WIN  race time ", 0), 0u) << printed[0];
  EXPECT_NE(printed[0].find("next level 2"), std::string::npos) << printed[0];
  EXPECT_EQ(printed[0], printed[1]);
  EXPECT_NE(traces[0].find("\"ev\":\"pos\",\"obj\":\"Hero\""), std::string::npos);
  EXPECT_NE(traces[0].find("\"ev\":\"trigger\",\"obj\":\"Opponent\",\"param\":\"Sad\""), std::string::npos);
  EXPECT_GT(traces[0].size(), 100000u);
  EXPECT_TRUE(traces[0] == traces[1]) << "the traces differ";
}

TEST(Race, TheHudsJumpLabelCountsTheChainAndIsNoButton) {
  Race race(std::make_unique<cd::app::Autopilot>());
  DeveloperMode::Set(true);  // the label is a developer's readout
  std::set<std::string> shown;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    race.world.Step();
    if (!GameAssets::Instance) continue;
    shown.insert(GameAssets::Instance->JumpX()->gameObject()->GetComponentInChildren<cd::Text>(true)->text());
  }
  // Level 1 has a single pad and a chain of three.
  EXPECT_EQ(shown, (std::set<std::string>{"JumpX 0", "JumpX 1", "JumpX 2", "JumpX 3"}));

  // Pressing the jump or the turbo label leaves the HUD's buttons alone.
  GameAssets& registry = *GameAssets::Instance;
  registry.JumpX()->Click();
  registry.TurboButton()->Click();
  race.world.Step();
  EXPECT_TRUE(registry.LevelButton()->gameObject()->activeSelf());
  EXPECT_TRUE(registry.JumpX()->gameObject()->activeSelf());
  for (const std::string& e : race.Errors()) ADD_FAILURE() << e;
}

// The race benchmark's frame kinds. A counter that rises by one between a
// frame's two readings makes every frame "allocate" once, so each kind's
// count must equal its frames: the start-up frames end at the tap, exactly
// one frame is the result frame, won or lost, and the rest are race frames.
TEST(Race, ARunsFramesAreLoadStartUpRaceOrTheOneResultFrame) {
  cd::test::TempAssets out;
  const std::string tap = out.dir() + "/tap.txt";
  std::ofstream(tap) << "frame 30 down 640 360\nframe 31 up 640 360\n";
  for (bool autoplay : {true, false}) {
    SCOPED_TRACE(autoplay ? "won" : "lost");
    cd::app::Options o;
    o.headless = true;
    o.autoplay = autoplay;
    o.inputFile = autoplay ? "" : tap;
    o.quiet = true;
    o.assetsDir = cd::test::TestWorld::AssetsDir();
    o.dataDir = out.dir() + (autoplay ? "/won" : "/lost");
    cd::app::RaceRecord record;
    record.allocationCount = [] {
      static long long readings = 0;
      return ++readings;
    };
    ASSERT_EQ(cd::app::RunGame(o, record), 0);
    ASSERT_TRUE(record.outcome);
    EXPECT_EQ(record.resultAllocations, 1);
    EXPECT_EQ(record.startupAllocations, record.startupFrames);
    EXPECT_GT(record.startupFrames, 1);  // the boot scene's frame and the level's before the tap
    EXPECT_LT(record.startupFrames, autoplay ? 60 : 40);
    EXPECT_EQ(record.raceAllocations, record.raceFrames);
    EXPECT_EQ(record.framesThatAllocated, record.raceFrames);
    EXPECT_GT(record.raceFrames, 1000);
    EXPECT_GE(record.loadFrames, 1);
  }
}

// Every race frame lives on storage kept from the load: no allocator is
// called, Bullet's and the C library's included, with or without a trace.
TEST(Race, RaceFramesCallNoAllocatorWithOrWithoutATrace) {
  cd::test::TempAssets out;
  for (bool traced : {false, true}) {
    SCOPED_TRACE(traced ? "traced" : "untraced");
    cd::app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.quiet = true;
    o.assetsDir = cd::test::TestWorld::AssetsDir();
    o.dataDir = out.dir() + "/data";
    if (traced) o.traceFile = out.dir() + "/trace.jsonl";
    cd::app::RaceRecord record;
    record.allocationCount = &cd::test::HeapAllocationCount;
    ASSERT_EQ(cd::app::RunGame(o, record), 0);
    ASSERT_TRUE(record.outcome);
    EXPECT_GT(record.raceFrames, 1000);
    EXPECT_EQ(record.raceAllocations, 0);
    EXPECT_EQ(record.framesThatAllocated, 0);
  }
}

// A headless game run: what it printed and its trace.
struct GameRun {
  std::string printed;
  std::string trace;
};

GameRun RunHeadless(int level, bool autoplay, const std::string& inputFile, const std::string& traceFile,
                    std::vector<std::string> watch = {"Hero"}) {
  cd::app::Options o;
  o.headless = true;
  o.autoplay = autoplay;
  o.inputFile = inputFile;
  o.quiet = true;
  o.level = level;
  o.assetsDir = cd::test::TestWorld::AssetsDir();
  o.traceFile = traceFile;
  o.watch = std::move(watch);
  testing::internal::CaptureStdout();
  EXPECT_EQ(cd::app::RunGame(o), 0);
  GameRun r;
  r.printed = testing::internal::GetCapturedStdout();
  r.trace = ReadFile(traceFile);
  return r;
}

TEST(Race, EveryLevelIsWonByTheAutopilotAndLostWithoutSteering) {
  cd::test::TempAssets out;
  const std::string tap = out.dir() + "/tap.txt";
  std::ofstream(tap) << "frame 30 down 640 360\nframe 31 up 640 360\n";
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    GameRun won = RunHeadless(level, true, "", out.dir() + "/won.jsonl");
    EXPECT_EQ(won.printed.rfind("YOU WIN  race time ", 0), 0u) << won.printed;
    EXPECT_NE(won.trace.find("\"obj\":\"Hero\",\"param\":\"Jump\""), std::string::npos) << "no pad was jumped";
    GameRun lost = RunHeadless(level, false, tap, out.dir() + "/lost.jsonl");
    EXPECT_EQ(lost.printed.rfind("YOU LOSE  race time ", 0), 0u) << lost.printed;
  }
}

// The last chain of level 3: four pads from z = 156, 8 apart, the hurdle
// 4 behind the last one. The hero flies over it and lands running.
TEST(Race, TheHeroFliesAChainOfFourPadsOverTheHurdleAndLandsBeyond) {
  cd::test::TempAssets out;
  GameRun run = RunHeadless(3, true, "", out.dir() + "/trace.jsonl");
  ASSERT_EQ(run.printed.rfind("YOU WIN", 0), 0u) << run.printed;
  std::istringstream lines(run.trace);
  std::string line;
  float highest = 0, overHurdle = -1, landedAt = -1;
  int spins = 0;
  bool flown = false;
  while (std::getline(lines, line)) {
    if (line.find("\"obj\":\"Hero\",\"param\":\"JumpRotate720\"") != std::string::npos) ++spins;
    auto at = line.find("\"ev\":\"pos\",\"obj\":\"Hero\",\"p\":[");
    if (at == std::string::npos) continue;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find('[', at), "[%f,%f,%f]", &x, &y, &z), 3) << line;
    if (z < 150 || z > 200) continue;
    highest = std::max(highest, y);
    if (overHurdle < 0 && z >= 184) overHurdle = y;
    if (y > 1) flown = true;
    if (flown && z > 185 && landedAt < 0 && y < 0.15f) landedAt = z;
  }
  EXPECT_EQ(spins, 2) << "the third and fourth pads spin the hero";
  EXPECT_GT(highest, 3.5f) << "the arcs grow";
  EXPECT_GT(overHurdle, 1.4f) << "the hero clears the hurdle's top";
  EXPECT_GT(landedAt, 185.0f) << "and lands on the road behind it";
}

// Level 1's chain of two over the hole in the road on its third leg (x = 16,
// z = 78.7 to 93): the hero flies it, the opponent runs past on the strip
// beside it, and neither drops below the road.
TEST(Race, TheHoleUnderAChainSwallowsNeitherRunner) {
  cd::test::TempAssets out;
  GameRun run = RunHeadless(1, true, "", out.dir() + "/trace.jsonl", {"Hero", "Opponent"});
  ASSERT_EQ(run.printed.rfind("YOU WIN", 0), 0u) << run.printed;
  std::istringstream lines(run.trace);
  std::string line;
  std::map<std::string, float> lowest = {{"Hero", 10}, {"Opponent", 10}};
  std::map<std::string, float> highest = {{"Hero", 0}, {"Opponent", 0}};
  while (std::getline(lines, line)) {
    for (auto& [who, low] : lowest) {
      auto at = line.find("\"ev\":\"pos\",\"obj\":\"" + who + "\",\"p\":[");
      if (at == std::string::npos) continue;
      float x = 0, y = 0, z = 0;
      ASSERT_EQ(std::sscanf(line.c_str() + line.find('[', at), "[%f,%f,%f]", &x, &y, &z), 3) << line;
      if (std::abs(x - 16) > 2 || z < 78.7f || z > 93) continue;
      low = std::min(low, y);
      highest[who] = std::max(highest[who], y);
    }
  }
  EXPECT_GT(highest["Hero"], 2.0f) << "the hero flies the hole";
  EXPECT_GE(lowest["Hero"], 0.0f);
  EXPECT_LT(highest["Opponent"], 0.5f) << "the opponent runs past";
  EXPECT_GE(lowest["Opponent"], 0.0f);
}

// Level 2's single pad on its third leg throws the hero at a wall taller than
// the arc: the flight ends against its face and the hero climbs on from there,
// high up, where every other climb starts from the road.
TEST(Race, AFlightIntoATallWallLandsTheHeroOnItsFace) {
  cd::test::TempAssets out;
  GameRun run = RunHeadless(2, true, "", out.dir() + "/trace.jsonl");
  ASSERT_EQ(run.printed.rfind("YOU WIN", 0), 0u) << run.printed;
  std::istringstream lines(run.trace);
  std::string line;
  float y = 0;
  std::vector<float> climbsFrom;
  bool climbing = false;
  while (std::getline(lines, line)) {
    auto at = line.find("\"ev\":\"pos\",\"obj\":\"Hero\",\"p\":[");
    if (at != std::string::npos) {
      float x = 0, z = 0;
      ASSERT_EQ(std::sscanf(line.c_str() + line.find('[', at), "[%f,%f,%f]", &x, &y, &z), 3) << line;
    }
    const bool climbTrigger = line.find("\"obj\":\"Hero\",\"param\":\"Climbing\"") != std::string::npos &&
                              line.find("\"ev\":\"trigger\"") != std::string::npos;
    if (climbTrigger && !climbing) climbsFrom.push_back(y);
    if (line.find("\"obj\":\"Hero\",\"param\":\"ClimbingDown\"") != std::string::npos) climbing = false;
    if (climbTrigger) climbing = true;
  }
  ASSERT_FALSE(climbsFrom.empty());
  int fromTheAir = 0;
  for (float from : climbsFrom) fromTheAir += from > 1.0f ? 1 : 0;
  EXPECT_EQ(fromTheAir, 1) << "one climb starts where a flight met a wall";
}

}  // namespace
