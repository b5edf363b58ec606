#include "replay/ReplayFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>

#include "tests/support/TempAssets.h"

namespace cd::replay {
namespace {
namespace fs = std::filesystem;

RaceRecording Small(int level) {
  RaceRecording r;
  r.game = CurrentGame();
  r.level = level;
  r.frames = 1;
  r.frameTimes = {{1, 0.02f}};
  return r;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(ReplayFolder, KeepsTheLastRacesAndNothingElseGoes) {
  test::TempAssets data;
  const std::string folder = ReplayFolder(data.dir());
  // Someone's own files, and names only close to ours, are never ours to remove.
  const std::set<std::string> foreign = {"notes.txt", "race-old.cdreplay", "race-20200101-000000-000.cdreplay.bak",
                                         "race-2020010-000000-000.cdreplay", "race-19990101-000000-000-x.cdreplay"};
  for (const std::string& name : foreign) data.Write("replays/" + name, "mine\n");
  fs::create_directories(folder + "/race-19990101-000000-001.cdreplay");  // a folder with our name
  auto start = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 40);
  std::string reason;
  ASSERT_EQ(SaveRace(Small(1), data.dir(), true, reason, start), SaveResult::Saved) << reason;
  for (int i = 1; i <= kKeptRaces + 1; ++i)
    ASSERT_EQ(SaveRace(Small(2), data.dir(), false, reason, start + std::chrono::seconds(i)), SaveResult::Saved)
        << reason;
  // Two in the same millisecond both stay.
  ASSERT_EQ(SaveRace(Small(3), data.dir(), false, reason, start + std::chrono::seconds(kKeptRaces + 1)),
            SaveResult::Saved);

  std::set<std::string> names = Names(folder);
  std::vector<std::string> races;
  for (const std::string& name : names) {
    if (IsRaceFileName(name) && fs::is_regular_file(folder + "/" + name)) races.push_back(name);
  }
  ASSERT_EQ(races.size(), static_cast<std::size_t>(kKeptRaces));
  EXPECT_EQ(races.front(), RaceFileName(start + std::chrono::seconds(3))) << "the oldest go first";
  EXPECT_TRUE(names.contains(RaceFileName(start + std::chrono::seconds(kKeptRaces + 1))));
  for (const std::string& name : foreign) EXPECT_TRUE(names.contains(name)) << name;
  EXPECT_TRUE(fs::is_directory(folder + "/race-19990101-000000-001.cdreplay"));
  // The best run outlives the races that pushed its race file out.
  std::string bestReason;
  EXPECT_TRUE(Read(BestRecordingPath(data.dir(), 1), bestReason)) << bestReason;
  EXPECT_FALSE(fs::exists(BestRecordingPath(data.dir(), 2)));
}

RaceRecording Won(int level, double seconds) {
  RaceRecording r = Small(level);
  r.outcome = {"YOU WIN", seconds, level + 1};
  return r;
}

// Another game on the folder may have kept a faster best run meanwhile: a
// race that is a new best for its own game replaces only a slower one.
TEST(ReplayFolder, TheBestRunIsReplacedOnlyByAFasterOne) {
  test::TempAssets data;
  const std::string best = BestRecordingPath(data.dir(), 1);
  std::string reason;
  auto keptSeconds = [&] {
    std::optional<RaceRecording> kept = Read(best, reason);
    return kept ? kept->outcome.raceSeconds : -1.0;
  };
  ASSERT_EQ(SaveRace(Won(1, 30.0), data.dir(), true, reason), SaveResult::Saved) << reason;
  ASSERT_EQ(SaveRace(Won(1, 28.0), data.dir(), true, reason), SaveResult::Saved) << reason;
  EXPECT_EQ(keptSeconds(), 28.0);
  ASSERT_EQ(SaveRace(Won(1, 29.0), data.dir(), true, reason), SaveResult::Saved) << reason;
  EXPECT_EQ(keptSeconds(), 28.0) << "the other game's faster run stays";
  // Files of the player's own: 0600 in a 0700 folder.
  EXPECT_EQ(fs::status(best).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(ReplayFolder(data.dir())).permissions() & fs::perms::all, fs::perms::owner_all);
}

// The race file is written; only its copy as the best run fails: the message
// must not say the race went unrecorded.
TEST(ReplayFolder, ABestRunThatCannotBeWrittenLeavesTheRaceRecorded) {
  test::TempAssets data;
  fs::create_directories(BestRecordingPath(data.dir(), 1) + "/in-the-way");
  std::string reason;
  EXPECT_EQ(SaveRace(Won(1, 30.0), data.dir(), true, reason), SaveResult::BestNotKept);
  EXPECT_NE(reason.find("best-level1.cdreplay"), std::string::npos) << reason;
  std::size_t races = 0;
  for (const std::string& name : Names(ReplayFolder(data.dir()))) races += IsRaceFileName(name) ? 1 : 0;
  EXPECT_EQ(races, 1u);
}

// Temporary files of writers that died are swept; a live writer's, a fresh
// one of a process still running, and names not of our pattern stay.
TEST(ReplayFolder, StaleTemporaryFilesOfDeadWritersAreSwept) {
  test::TempAssets data;
  const std::string folder = ReplayFolder(data.dir());
  const std::string mine = ".race-x.cdreplay.tmp-" + std::to_string(::getpid()) + "-7";
  const std::vector<std::string> gone = {".race-x.cdreplay.tmp-999999999-0", ".best-level1.cdreplay.tmp-999999998-3"};
  const std::vector<std::string> kept = {mine, "notes.tmp-1-2", ".race-x.cdreplay.tmp-12a-0", "race.tmp-999999999-0"};
  for (const std::string& name : gone) data.Write("replays/" + name, "half");
  for (const std::string& name : kept) data.Write("replays/" + name, "half");
  std::string reason;
  ASSERT_EQ(SaveRace(Small(1), data.dir(), false, reason), SaveResult::Saved) << reason;
  std::set<std::string> names = Names(folder);
  for (const std::string& name : gone) EXPECT_FALSE(names.contains(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(names.contains(name)) << name;
}

}  // namespace
}  // namespace cd::replay
