// The prototype scene on the real assets: a scripted headless run climbs the
// wall and reaches the end of the track the same way twice, and the scene is
// reached from the race's settings panel and reloaded by its own restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;

// A drag, both side turns, the block slid with D, and a short jump after the wall.
constexpr const char* kScript = R"(frame 30 down 640 360
frame 31 move 700 360
frame 40 move 760 360
frame 50 up 760 360
frame 60 key R down
frame 61 key R up
frame 62 key Q down
frame 63 key Q up
frame 120 key D down
frame 180 key D up
frame 400 key Space down
frame 412 key Space up
)";

using cd::test::ReadFile;

struct Position {
  long frame;
  float x, y, z;
};

// The watched object's positions, read back from the trace's "pos" lines.
std::vector<Position> Positions(const std::string& trace, const std::string& object) {
  std::vector<Position> out;
  const std::string tag = "\"ev\":\"pos\",\"obj\":\"" + object + "\",\"p\":[";
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find(tag);
    if (at == std::string::npos) continue;
    Position p{};
    // A trace line opens with {"f": and then the frame number. That opening is five characters
    // long, so substr(5) starts at the digits, and stol stops at the comma after them.
    p.frame = std::stol(line.substr(5));
    if (std::sscanf(line.c_str() + at + tag.size(), "%f,%f,%f", &p.x, &p.y, &p.z) == 3) out.push_back(p);
  }
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Plays the same input file twice in one process, so the comparison also catches state that the
// first run leaves behind for the second. The position checks then read the first trace alone.
TEST(SampleScene, AScriptedRunClimbsTheWallReachesTheEndAndRepeatsExactly) {
  cd::test::TempAssets out;
  out.Write("play.txt", kScript);
  std::string traces[2];
  for (int run = 0; run < 2; ++run) {
    cd::app::Options o;
    o.headless = true;
    o.quiet = true;
    o.scene = "SampleScene";
    o.frames = 800;
    o.assetsDir = cd::test::TestWorld::AssetsDir();
    o.inputFile = out.dir() + "/play.txt";
    o.traceFile = out.dir() + "/trace" + std::to_string(run) + ".jsonl";
    o.watch = {"Player", "Opponent", "SlideBlock"};
    EXPECT_EQ(cd::app::RunGame(o), 0);
    traces[run] = ReadFile(o.traceFile);
  }
  const std::string& trace = traces[0];
  // EXPECT_EQ would print both whole traces on a mismatch; comparing inside EXPECT_TRUE keeps them
  // out of the failure text.
  EXPECT_TRUE(traces[0] == traces[1]) << "the traces differ";

  std::vector<Position> player = Positions(trace, "Player");
  ASSERT_GT(player.size(), 700u);
  // Up the kerb (0.25) by a step, up the wall (2 high at z 32) by climbing.
  auto highestBetween = [&](float z0, float z1) {
    // A stretch of z with no recorded position returns -1, which fails both checks below.
    float y = -1;
    for (const Position& p : player) {
      if (p.z >= z0 && p.z <= z1) y = std::max(y, p.y);
    }
    return y;
  };
  EXPECT_NEAR(highestBetween(12, 16), 0.27f, 0.02f) << "on the kerb";
  EXPECT_GT(highestBetween(30, 33), 1.8f) << "up the wall";
  // Past both props, which vanished at its touch, to the end of its track.
  EXPECT_GT(player.back().z, 99.0f);
  EXPECT_LT(player.back().y, 0.1f);

  std::vector<Position> opponent = Positions(trace, "Opponent");
  float opponentTop = 0;
  for (const Position& p : opponent) opponentTop = std::max(opponentTop, p.y);
  EXPECT_GT(opponentTop, 1.8f) << "the opponent climbed the wall too";
  // D is down from frame 120 to frame 180: 60 frames, or one second. The block starts at x 3.5 and
  // gains 5, so it must end within 0.1 of 8.5.
  EXPECT_NEAR(Positions(trace, "SlideBlock").back().x, 3.5f + 5.0f, 0.1f) << "one second of D";

  EXPECT_GE(Count(trace, "\"msg\":\"Jump\""), 3);
  EXPECT_EQ(Count(trace, "\"msg\":\"Right\""), 2) << "the piece trigger";
  EXPECT_EQ(Count(trace, "\"kind\":\"exception\""), 0);
  EXPECT_EQ(Count(trace, "\"kind\":\"error\""), 0);
}

cd::Button* ButtonNamed(cd::Scene& scene, const std::string& name) {
  for (cd::Button* b : scene.FindAll<cd::Button>(true)) {
    if (b->gameObject()->name() == name) return b;
  }
  ADD_FAILURE() << "no button " << name;
  return nullptr;
}

// Goes from Boot to the race, to the prototype, to the prototype again and back to the race. The
// order matters: each button is looked up in the scene that is active at that moment, and the
// world is stepped after each click before the active scene is read.
TEST(SampleScene, TheSettingsPanelOpensItItsRestartReloadsItAndItLeadsBackToTheRace) {
  cd::test::TestWorld world("Empty", cd::test::TestWorld::AssetsDir());
  world.engine().scenes().LoadBuildList();
  world.engine().scenes().LoadNow("Boot");
  // The bound of 30 steps turns a scene that never loads into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 30 && cd::Scenes::ActiveName() != "SimpleSceneGD"; ++i) world.Step();
  ASSERT_EQ(cd::Scenes::ActiveName(), "SimpleSceneGD");
  world.Step();
  // This zero gives the later z check its meaning: if the time scale carried over into
  // SampleScene, 30 steps would leave the player where it started.
  ASSERT_EQ(cd::Time::timeScale(), 0.0f) << "the level waits for its tap to play";

  ButtonNamed(*cd::Scenes::Active(), "Prototype")->Click();
  world.Step(2);
  ASSERT_EQ(cd::Scenes::ActiveName(), "SampleScene");
  EXPECT_EQ(world.engine().scenes().active()->buildIndex(), 6);
  world.Step(30);
  GameObject* player = cd::Scenes::Active()->FindActiveByName("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_GT(player->position().z, 2.0f) << "running: the level's freeze stayed behind";

  ButtonNamed(*cd::Scenes::Active(), "Restart")->Click();
  world.Step(2);
  ASSERT_EQ(cd::Scenes::ActiveName(), "SampleScene");
  // Looked up again because the earlier pointer belongs to the scene as it was before the restart.
  // The player had passed z 2 by then, so a z below 1 shows a fresh start.
  player = cd::Scenes::Active()->FindActiveByName("Player");
  EXPECT_LT(player->position().z, 1.0f) << "back at the start";

  ButtonNamed(*cd::Scenes::Active(), "BackToRace")->Click();
  world.Step(2);
  EXPECT_EQ(cd::Scenes::ActiveName(), "SimpleSceneGD");
  // One index reads both a message and its type. Coming last, the check takes in errors logged in
  // each scene visited on the way.
  for (std::size_t i = 0; i < world.logs().size(); ++i) {
    cd::LogType t = world.logTypes()[i];
    EXPECT_FALSE(t == cd::LogType::Error || t == cd::LogType::Exception) << world.logs()[i];
  }
}

// The camera mode chosen in the race holds in the prototype scene: the
// controller runs along the view, so with either rig it keeps to its line and
// reaches the wall standing.
TEST(SampleScene, TheRunnerKeepsToItsLineWithEitherCamera) {
  for (bool cinematic : {false, true}) {
    SCOPED_TRACE(cinematic ? "cinematic camera" : "follow camera");
    cd::test::TestWorld world("Empty", cd::test::TestWorld::AssetsDir());
    world.engine().scenes().LoadBuildList();
    world.engine().scenes().LoadNow("Boot");
    for (int i = 0; i < 30 && cd::Scenes::ActiveName() != "SimpleSceneGD"; ++i) world.Step();
    ASSERT_EQ(cd::Scenes::ActiveName(), "SimpleSceneGD");
    world.Step();
    if (cinematic) ButtonNamed(*cd::Scenes::Active(), "CamSwitch")->Click();
    ButtonNamed(*cd::Scenes::Active(), "Prototype")->Click();
    world.Step(2);
    ASSERT_EQ(cd::Scenes::ActiveName(), "SampleScene");
    world.StepSeconds(2.5f);
    const GameObject* player = cd::Scenes::Active()->FindActiveByName("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->position().x, -2.0f, 0.3f) << "on its line";
    EXPECT_GT(player->position().y, -0.1f) << "on the track";
    EXPECT_GT(player->position().z, 15.0f) << "running";
  }
}

}  // namespace
