// `citydash race` through the program: its report, its determinism whatever
// the number of threads, and its refusal of bad arguments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GameProcess.h"

namespace {

using cd::test::GameRun;
using cd::test::RunGame;

// Keeps the text's order and drops each newline, so two results can be compared whole with ==. No
// match gives an empty vector, which the callers catch by asserting the size before they index.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(prefix)) out.push_back(line);
  }
  return out;
}

TEST(RaceCommand, ReportsEachLevelAndGivesTheSameFiguresOnOneThreadAsOnThree) {
  // The levels are asked for as 2,1 here and as 1,2 in the second run, yet both reports must list
  // level 1 first.
  GameRun three = RunGame("race --levels 2,1 --runs 3 --threads 3 --seed 11 --noise 0.6");
  ASSERT_EQ(three.status, 0) << three.err;
  std::vector<std::string> levels = LinesStartingWith(three.out, "level ");
  ASSERT_EQ(levels.size(), 2u) << three.out;
  // rfind with position 0 can match only at the start, so a result of 0 means the line begins with
  // this text.
  EXPECT_EQ(levels[0].rfind("level 1: 3 runs, win rate ", 0), 0u) << levels[0];
  EXPECT_EQ(levels[1].rfind("level 2: 3 runs, win rate ", 0), 0u) << levels[1];
  for (const std::string& line : levels) {
    EXPECT_NE(line.find("race time p10 "), std::string::npos) << line;
    EXPECT_NE(line.find("no result 0, errors 0, crashes 0"), std::string::npos) << line;
  }
  // Two levels of three runs each make 6 races.
  EXPECT_NE(three.out.find("6 races on 3 threads"), std::string::npos) << three.out;
  // Not a terminal: plain progress lines, ending with all races done.
  EXPECT_NE(three.err.find("race: 6/6 races\n"), std::string::npos) << three.err;
  EXPECT_EQ(three.err.find('\r'), std::string::npos);

  GameRun one = RunGame("race --levels 1,2 --runs 3 --threads 1 --seed 11 --noise 0.6");
  ASSERT_EQ(one.status, 0) << one.err;
  // Only the level lines are compared, since the summary line names the thread count and so
  // differs between the runs.
  EXPECT_EQ(LinesStartingWith(one.out, "level "), levels) << "each run's noise follows from the seed, not the thread";
}

TEST(RaceCommand, WithoutNoiseEveryRunOfALevelIsTheSameRace) {
  GameRun ran = RunGame("race --levels 1 --runs 2 --threads 2 --noise 0");
  ASSERT_EQ(ran.status, 0) << ran.err;
  std::vector<std::string> levels = LinesStartingWith(ran.out, "level 1: ");
  ASSERT_EQ(levels.size(), 1u) << ran.out;
  EXPECT_NE(levels[0].find("win rate 100% (2)"), std::string::npos) << levels[0];
  // p10, p50 and p90 of two equal times are that time.
  std::istringstream in(levels[0].substr(levels[0].find("p10 ")));
  // Each time is followed by one more token before the next label, hence the two words skipped
  // between values.
  std::string p10, p50, p90, word;
  in >> word >> p10 >> word >> word >> p50 >> word >> word >> p90;
  EXPECT_EQ(p10, p50);
  EXPECT_EQ(p50, p90);
}

TEST(RaceCommand, BadArgumentsExitWithStatusTwoAndOneLine) {
  const char* cases[] = {
      "race --runs 0",    "race --levels 0",  "race --levels 1,x", "race --levels 99 --runs 1",
      "race --threads 0", "race --noise 1.5", "race --seed -",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    GameRun ran = RunGame(args);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err.rfind("citydash: ", 0), 0u) << ran.err;
    // Exactly one newline: a usage text printed after the message would fail here.
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    // Nothing may reach standard output, not even a partial report, when the arguments are
    // refused.
    EXPECT_EQ(ran.out, "");
  }
}

}  // namespace
