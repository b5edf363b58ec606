/*
 * Saves small made-up races into a temporary data folder at chosen times and checks what pruning
 * leaves behind. More races are saved than kKeptRaces allows, next to foreign entries that must
 * survive. The folder is then listed through a sorted set, so the race names come out in time
 * order.
 */
#include "replay/ReplayFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
  // This is 14600 days after the epoch, in December 2009, so the folder named for 1999 is older
  // than every race saved here.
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
    // The folder planted above has a race name too, so only regular files count towards the limit.
    if (IsRaceFileName(name) && fs::is_regular_file(folder + "/" + name)) races.push_back(name);
  }
  ASSERT_EQ(races.size(), static_cast<std::size_t>(kKeptRaces));
  // In all kKeptRaces + 3 races are saved, at seconds 0 to kKeptRaces + 1 with the last second
  // used twice, so seconds 0, 1 and 2 go and 3 is the oldest left. Had the second save of that
  // last millisecond replaced the first, 2 would still be here.
  EXPECT_EQ(races.front(), RaceFileName(start + std::chrono::seconds(3))) << "the oldest go first";
  EXPECT_TRUE(names.contains(RaceFileName(start + std::chrono::seconds(kKeptRaces + 1))));
  for (const std::string& name : foreign) EXPECT_TRUE(names.contains(name)) << name;
  EXPECT_TRUE(fs::is_directory(folder + "/race-19990101-000000-001.cdreplay"));
  // The best run outlives the races that pushed its race file out.
  std::string bestReason;
  EXPECT_TRUE(Read(BestRecordingPath(data.dir(), 1), bestReason)) << bestReason;
  EXPECT_FALSE(fs::exists(BestRecordingPath(data.dir(), 2)));
}

}  // namespace
}  // namespace cd::replay
