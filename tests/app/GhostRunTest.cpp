// The ghost as the game runs it: the best run's recording in the data folder,
// shown in offscreen and headless runs only with --ghost and the switch on,
// never changing the race, and a broken recording told in one warning line.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "gamestate/BestTimes.h"
#include "gamestate/GhostSetting.h"
#include "platform/core/Settings.h"
#include "replay/GameVersion.h"
#include "replay/RaceRecording.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::replay::GhostTrack;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

cd::app::Options Level1(const std::string& dataDir, bool ghost) {
  cd::app::Options o;
  o.quiet = true;
  o.level = 1;
  o.assetsDir = cd::test::TestWorld::AssetsDir();
  o.dataDir = dataDir;
  o.ghost = ghost;
  return o;
}

// A best run of the level that follows `track`, where LoadBestGhost looks for it.
void WriteBestRun(const std::string& dataDir, GhostTrack track, int level = 1) {
  cd::replay::RaceRecording r;
  r.game = cd::replay::CurrentGame();
  r.level = level;
  r.frames = static_cast<long long>(track.samples.size());
  r.frameTimes = {{r.frames, track.dt}};
  r.outcome = {"YOU WIN", 30.0, 2};
  r.track = std::move(track);
  {
    // The ghost is the run of a kept best time.
    cd::test::TestWorld world;
    cd::Settings::SetFolder(dataDir);
    if (!BestTimes::Of(level)) BestTimes::Offer(level, 30.0f);
    ASSERT_TRUE(cd::Settings::Save());
  }
  std::string reason;
  std::filesystem::create_directories(cd::replay::ReplayFolder(dataDir));
  ASSERT_TRUE(cd::replay::Write(r, cd::replay::BestRecordingPath(dataDir, level), reason)) << reason;
  ASSERT_TRUE(cd::replay::LoadBestGhost(dataDir, level, reason)) << reason;
}

void SwitchGhost(const std::string& dataDir, bool on) {
  cd::test::TestWorld world;
  cd::Settings::SetFolder(dataDir);
  GhostSetting::SetEnabled(on);
  ASSERT_TRUE(cd::Settings::Save());
}

TEST(GhostRun, OffscreenTheGhostIsDrawnOnlyWithGhostGivenAndTheSwitchOn) {
  cd::test::TempAssets dir;
  const std::string data = dir.dir() + "/data";
  GhostTrack t;
  t.states = {"Run"};
  t.samples.push_back({{-1.8f, 0.1f, 3.5f}, {}, 0, 0.3f});  // beside the hero, in the camera's view
  WriteBestRun(data, t);
  // Each shot is a process of its own: the debug panel's memory readout shows
  // the process's heap, which runs before it in this process would have grown.
  auto shot = [&](const std::string& name, bool ghost) {
    const std::string png = dir.dir() + "/" + name + ".png";
    const std::string command =
        std::string("'") + CITYDASH_BINARY +
        "' --offscreen --level 1 --quiet --width 480 --height 270 --at-frame 10 --screenshot '" + png +
        "' --data-dir '" + data + "'" + (ghost ? " --ghost" : "") + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return std::string();  // no EGL here
    EXPECT_EQ(status, 0) << command;
    return ReadAll(png);
  };
  const std::string without = shot("without", false);
  if (without.empty()) GTEST_SKIP() << "cannot render offscreen here";
  const std::string with = shot("with", true);
  SwitchGhost(data, false);
  const std::string switchedOff = shot("off", true);
  // Whole files compared: the same frame of the same run renders the same bytes.
  EXPECT_TRUE(with != without) << "--ghost draws the best run";
  EXPECT_TRUE(switchedOff == without) << "switched off in the settings, --ghost shows nothing";
}

// The hero's positions from the tap on, read from a race's trace: a ghost
// that runs the hero's own line through every pad, pool and trigger of it.
GhostTrack HeroLine(const std::string& trace) {
  GhostTrack t;
  long long tap = -1;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"obj\":\"TapToPlay\",\"value\":false") != std::string::npos) tap = std::stoll(line.substr(5));
    const std::size_t p = line.find("\"ev\":\"pos\",\"obj\":\"Hero\",\"p\":[");
    if (tap < 0 || p == std::string::npos || std::stoll(line.substr(5)) < tap) continue;
    cd::Vector3 v;
    std::sscanf(line.c_str() + p + 29, "%f,%f,%f", &v.x, &v.y, &v.z);
    t.samples.push_back({v, {}, -1, 0.0f});
  }
  return t;
}

// A headless autopilot race: what it printed, then its trace.
std::string HeadlessRace(const std::string& dir, int level, bool ghost, std::string* err = nullptr) {
  cd::app::Options o = Level1(dir + "/data", ghost);
  o.level = level;
  o.headless = true;
  o.autoplay = true;
  o.quiet = err == nullptr;
  o.traceFile = dir + "/trace.jsonl";
  o.watch = {"Hero", "Opponent"};
  testing::internal::CaptureStdout();
  if (err) testing::internal::CaptureStderr();
  EXPECT_EQ(cd::app::RunGame(o), 0);
  if (err) *err = testing::internal::GetCapturedStderr();
  return testing::internal::GetCapturedStdout() + ReadAll(o.traceFile);
}

TEST(GhostRun, EachLevelRacedBesideTheGhostOfItsOwnLineIsTheRaceWithoutIt) {
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    cd::test::TempAssets dir;
    const std::string plain = HeadlessRace(dir.dir(), level, false);
    ASSERT_NE(plain.find("YOU WIN"), std::string::npos);
    GhostTrack line = HeroLine(plain);
    ASSERT_GT(line.samples.size(), 1000u);
    WriteBestRun(dir.dir() + "/data", line, level);
    EXPECT_EQ(HeadlessRace(dir.dir(), level, false), plain) << "no --ghost: the best run is not even read";
    EXPECT_EQ(HeadlessRace(dir.dir(), level, true), plain) << "the ghost runs the hero's line and touches nothing";
  }
}

TEST(GhostRun, ABrokenBestRunIsOneWarningAndTheRaceIsOtherwiseTheSame) {
  cd::test::TempAssets dir;
  const std::string plain = HeadlessRace(dir.dir(), 1, false);
  GhostTrack line = HeroLine(plain);
  WriteBestRun(dir.dir() + "/data", line, 1);
  // Cut short: the race is the same but for the one warning, on stderr and in the trace.
  const std::string path = cd::replay::BestRecordingPath(dir.dir() + "/data", 1);
  std::string text = ReadAll(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
  std::string err;
  std::string broken = HeadlessRace(dir.dir(), 1, true, &err);
  EXPECT_EQ(err.find("no ghost: "), err.rfind("no ghost: ")) << err;
  EXPECT_NE(err.find("no ghost: " + path), std::string::npos) << err;
  std::istringstream lines(broken);
  std::string kept;
  int warnings = 0;
  for (std::string l; std::getline(lines, l);) {
    if (l.find("no ghost: ") != std::string::npos) {
      ++warnings;
      continue;
    }
    kept += l + "\n";
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(kept, plain);

  // Resetting the best times puts their ghosts away: the broken file is not even read.
  {
    cd::test::TestWorld world;
    cd::Settings::SetFolder(dir.dir() + "/data");
    BestTimes::Forget(3);
    ASSERT_TRUE(cd::Settings::Save());
  }
  HeadlessRace(dir.dir(), 1, true, &err);
  EXPECT_EQ(err.find("no ghost: "), std::string::npos) << err;
}

}  // namespace
