// Every level layout raced headless: the autopilot takes the turbo pad, wades
// through the water and wins; a hero that only taps to play loses.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

struct Race {
  std::string printed;
  std::string trace;
};

Race RaceLevel(int level, bool autoplay, const cd::test::TempAssets& out) {
  cd::app::Options o;
  o.headless = true;
  o.quiet = true;
  o.level = level;
  o.assetsDir = cd::test::TestWorld::AssetsDir();
  o.dataDir = out.dir() + "/data";
  o.traceFile = out.dir() + "/trace.jsonl";
  if (autoplay) {
    o.autoplay = true;
  } else {
    out.Write("tap.txt", "frame 30 down 640 360\nframe 31 up 640 360\n");
    o.inputFile = out.dir() + "/tap.txt";
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(cd::app::RunGame(o), 0);
  Race run;
  run.printed = testing::internal::GetCapturedStdout();
  std::ifstream in(o.traceFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.trace = text.str();
  return run;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(LevelRace, TheAutopilotTakesThePadWadesAndWinsEveryLevelAndAHeroThatOnlyTapsLoses) {
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    cd::test::TempAssets out;
    Race won = RaceLevel(level, /*autoplay=*/true, out);
    EXPECT_EQ(won.printed.rfind("YOU WIN  race time ", 0), 0u) << won.printed;
    EXPECT_EQ(Count(won.trace, "\"msg\":\"Accelerate\""), 1) << "the pad on the hero's line";
    EXPECT_EQ(Count(won.trace, "\"msg\":\"End of Accelerating\""), 1);
    // The hero wades once, and its steps take splashes from the pool (each
    // instance shows as switched on the first time it is handed out).
    EXPECT_EQ(Count(won.trace, "\"obj\":\"Hero\",\"param\":\"RunWater\""), 1);
    EXPECT_GE(Count(won.trace, "\"obj\":\"WaterSplash\",\"value\":true"), 2);
    const std::size_t waded = won.trace.find("\"obj\":\"Hero\",\"param\":\"RunWater\"");
    EXPECT_NE(won.trace.find("\"obj\":\"Hero\",\"param\":\"Run\"", waded), std::string::npos)
        << "runs on after the water";
    EXPECT_EQ(Count(won.trace, "\"kind\":\"error\""), 0);
    EXPECT_EQ(Count(won.trace, "\"kind\":\"exception\""), 0);

    Race lost = RaceLevel(level, /*autoplay=*/false, out);
    EXPECT_EQ(lost.printed.rfind("YOU LOSE  race time ", 0), 0u) << lost.printed;
  }
}

}  // namespace
