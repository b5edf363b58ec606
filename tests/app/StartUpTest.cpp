// Odd starts of the game as a person types them: a level named with --scene,
// a run whose callbacks fail every frame, an offscreen screenshot. Each ends
// with the right status and says what happened.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "platform/render/Window.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

struct RunOutput {
  int status;
  std::string out;
  std::string err;
};

// Captures both streams around the run so that the tests can search the printed text. Reading a
// capture also ends it, which gtest needs before the same stream can be captured again.
RunOutput Play(const cd::app::Options& o) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int status = cd::app::RunGame(o);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {status, out, err};
}

// Counts lines, not occurrences: the comparison adds 0 or 1, however often the part appears within
// one line.
int CountLines(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
  return n;
}

cd::app::Options Headless(const std::string& assetsDir) {
  cd::app::Options o;
  o.headless = true;
  o.assetsDir = assetsDir;
  return o;
}

TEST(StartUp, ALevelNamedWithSceneGetsTheGameStateAndRacesAtTheLevelAsked) {
  cd::app::Options o = Headless(cd::test::TestWorld::AssetsDir());
  o.autoplay = true;
  o.scene = "3";
  // The scene says 3 and the level says 2, so the output shows which of them chose the race: a win
  // at level 2 leads to next level 3, which a win at level 3 would not.
  o.level = 2;
  RunOutput run = Play(o);
  EXPECT_EQ(run.status, 0) << run.err;
  // Level 2 won, so the game state moves on to 3.
  EXPECT_NE(run.out.find("YOU WIN"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("next level 3"), std::string::npos) << run.out;
  EXPECT_EQ(CountLines(run.err, "exception:"), 0) << run.err;
}

TEST(StartUp, ASceneOutsideTheBuildListIsRefused) {
  cd::app::Options o = Headless(cd::test::TestWorld::AssetsDir());
  o.scene = "Nowhere";
  RunOutput run = Play(o);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("citydash: scene 'Nowhere' is not in the build list"), std::string::npos) << run.err;
}

TEST(StartUp, ALevelPastTheLastIsRefusedOnceTheLevelSceneSaysHowManyThereAre) {
  cd::app::Options o = Headless(cd::test::TestWorld::AssetsDir());
  o.autoplay = true;
  o.level = 4;
  o.frames = 600;  // without the check the run would idle to here and end "well"
  RunOutput run = Play(o);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("citydash: --level 4: the game has levels 1 to 3"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("YOU"), std::string::npos) << run.out;
}

TEST(StartUp, ACallbackThatFailsEveryFrameIsShownOnceWithARunningCountAndTracedEveryTime) {
  cd::test::TempAssets assets;
  assets.Write("build.yaml", "scenes:\n  - Broken\n");
  // The text reference is null, and the test counts on Update failing in each of the 150 frames
  // because of it. The scene holds no other object, which keeps the number of distinct errors at
  // 1.
  assets.Write("scenes/Broken.yaml",
               "objects:\n  - name: LevelLabel\n    components:\n      - type: LevelButton\n        text: null\n");
  cd::app::Options o = Headless(assets.dir());
  o.frames = 150;
  o.traceFile = assets.dir() + "/trace.jsonl";
  RunOutput run = Play(o);
  // Failing callbacks leave the exit status at 0; they are reported through standard error and the
  // trace.
  EXPECT_EQ(run.status, 0);
  const std::string line = "exception: LevelLabel/LevelButton.Update: ";
  // Frames 1, 10 and 100 reach standard error; the trace has all 150.
  EXPECT_EQ(CountLines(run.err, line), 3) << run.err;
  EXPECT_NE(run.err.find("(100 times so far)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("citydash: 150 callback errors in this run (1 distinct"), std::string::npos) << run.err;
  std::ifstream in(o.traceFile);
  std::stringstream trace;
  trace << in.rdbuf();
  EXPECT_EQ(CountLines(trace.str(), "LevelLabel/LevelButton.Update"), 150);
}

TEST(StartUp, AnOffscreenScreenshotEndsTheRunAfterTheShot) {
  std::string error;
  if (!cd::Window::OpenOffscreen(64, 64, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
  // This window only probes whether EGL starts. It is closed before Play, whose offscreen run
  // needs a window of its own.
  cd::Window::Close();
  cd::test::TempAssets assets;
  cd::app::Options o;
  o.offscreen = true;
  o.assetsDir = cd::test::TestWorld::AssetsDir();
  o.screenshot = assets.dir() + "/shot.png";
  // No frame count is set in these options, so the stop at frame 3 has to come from the shot.
  o.atFrame = 3;
  o.scene = "SimpleSceneGD";
  o.watch = {"Hero"};  // a trace line every frame
  o.traceFile = assets.dir() + "/trace.jsonl";
  RunOutput run = Play(o);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(o.screenshot));
  // The trace's last frame stamp is the shot's frame.
  std::ifstream in(o.traceFile);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  // A backward search from position 0 can match only at the very start, so this is a prefix test.
  // The comma after the 3 keeps a frame such as 30 from passing.
  EXPECT_EQ(last.rfind("{\"f\":3,", 0), 0u) << last;
}

// The front end, and SDL2 with it, is loaded by a window or a sound device only
// (platform/frontend/Frontend.h): a headless race and an offscreen run never
// map them, nor the forty-odd libraries SDL2 needs.
TEST(StartUp, HeadlessAndOffscreenRunsNeverMapSdl) {
  cd::test::TempAssets data;
  cd::app::Options o = Headless(cd::test::TestWorld::AssetsDir());
  o.autoplay = true;
  o.dataDir = data.dir();
  RunOutput run = Play(o);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(run.out.find("YOU WIN"), std::string::npos) << run.out;
  std::string error;
  if (cd::Window::OpenOffscreen(64, 64, &error)) {
    cd::Window::Close();
    cd::app::Options offscreen = o;
    offscreen.headless = false;
    offscreen.offscreen = true;
    offscreen.frames = 3;
    ASSERT_EQ(Play(offscreen).status, 0);
  }
  std::ifstream maps("/proc/self/maps");
  std::stringstream mapped;
  mapped << maps.rdbuf();
  ASSERT_NE(mapped.str().find("libc.so"), std::string::npos) << "cannot read /proc/self/maps";
  EXPECT_EQ(mapped.str().find("libSDL2"), std::string::npos) << mapped.str();
  EXPECT_EQ(mapped.str().find("libcitydash_frontend"), std::string::npos) << mapped.str();
}

}  // namespace
