// Two engines on two threads run two races at once, and each traces exactly
// what the same race traces alone: nothing of one run leaks into the other.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/Game.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::test::ReadFile;

cd::app::Options RaceOf(int level, const std::string& traceFile) {
  cd::app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.quiet = true;
  o.level = level;
  o.assetsDir = cd::test::TestWorld::AssetsDir();
  o.traceFile = traceFile;
  // Both runs of a level must use the same options apart from the trace file, or their traces
  // could differ for that reason alone.
  o.watch = {"Hero", "Opponent"};
  return o;
}

TEST(ParallelRaces, TwoEnginesOnTwoThreadsEachTraceWhatTheirRaceTracesAlone) {
  cd::test::TempAssets out;
  const int levels[2] = {1, 3};
  std::string alone[2];
  // Starts at -1 so that a race that never reported a status cannot pass for a success, which is
  // 0.
  int aloneStatus[2] = {-1, -1};
  testing::internal::CaptureStdout();
  for (int i = 0; i < 2; ++i) {
    cd::app::Options o = RaceOf(levels[i], out.dir() + "/alone" + std::to_string(i) + ".jsonl");
    aloneStatus[i] = cd::app::RunGame(o);
    alone[i] = ReadFile(o.traceFile);
  }
  int together[2] = {-1, -1};
  {
    // Each thread writes its own trace file and its own element of together, and both are joined
    // before anything is read, so no lock is needed.
    std::thread first([&] { together[0] = cd::app::RunGame(RaceOf(levels[0], out.dir() + "/together0.jsonl")); });
    std::thread second([&] { together[1] = cd::app::RunGame(RaceOf(levels[1], out.dir() + "/together1.jsonl")); });
    first.join();
    second.join();
  }
  testing::internal::GetCapturedStdout();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("level " + std::to_string(levels[i]));
    EXPECT_EQ(aloneStatus[i], 0);
    EXPECT_EQ(together[i], 0);
    // Without a minimum size, two empty or missing traces would compare equal and pass.
    EXPECT_GT(alone[i].size(), 100000u);
    // Compared inside EXPECT_TRUE so that a failure does not print both long traces.
    EXPECT_TRUE(alone[i] == ReadFile(out.dir() + "/together" + std::to_string(i) + ".jsonl"))
        << "the trace of the race run beside another differs from the one run alone";
  }
  EXPECT_FALSE(alone[0] == alone[1]) << "two different levels should not trace alike";
}

}  // namespace
