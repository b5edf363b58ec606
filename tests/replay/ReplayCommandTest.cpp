// Races recorded by the game and played back with `citydash replay`, through
// the program: the same trace byte for byte, the refusals, and the best run.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay/ReplayFolder.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempAssets.h"

namespace {
namespace fs = std::filesystem;
using cd::test::GameRun;
using cd::test::ReadFile;

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

GameRun Citydash(const std::string& args) { return cd::test::RunGame("--quiet " + args); }

std::vector<std::string> RaceFiles(const std::string& dataDir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(cd::replay::ReplayFolder(dataDir), ec)) {
    if (cd::replay::IsRaceFileName(e.path().filename().string())) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// One recorded race in a data folder of its own.
class Recorded {
 public:
  explicit Recorded(const std::string& race) {
    trace_ = data_.dir() + "/race.jsonl";
    ran_ = Citydash("--headless " + race + " --data-dir '" + data_.dir() + "' --trace '" + trace_ +
                    "' --watch Hero,Enemy");
    files_ = RaceFiles(data_.dir());
  }

  const GameRun& ran() const { return ran_; }
  const std::string& trace() const { return trace_; }
  /// The last race's recording.
  std::string file() const { return files_.empty() ? "" : files_.back(); }
  std::size_t races() const { return files_.size(); }
  const cd::test::TempAssets& data() const { return data_; }

 private:
  cd::test::TempAssets data_;
  std::string trace_;
  GameRun ran_;
  std::vector<std::string> files_;
};

TEST(Replay, ARecordedRacePlaysBackToTheSameOutcomeAndTrace) {
  cd::test::TempAssets scripts;
  // A drag that steers the hero off its line and into the ropes.
  scripts.Write("drag.txt",
                "frame 30 down 640 360\nframe 31 up 640 360\nframe 40 down 640 200\nframe 60 move 700 200\n"
                "frame 200 move 500 200\nframe 400 up 500 200\n");
  // A press on the result panel's next-level button once the first race is
  // over, with a key held across the next level's load.
  scripts.Write("next.txt",
                "frame 1850 key Z down\nframe 1900 down 640 300\nframe 1901 up 640 300\n"
                "frame 1950 key Z up\n");
  struct Case {
    std::string race;
    std::size_t races;
    std::string result;
  };
  const Case cases[] = {
      {"--autoplay --level 1 --autopilot-noise 0.4 --autopilot-seed 3", 1, "YOU WIN"},
      {"--level 2 --input '" + scripts.dir() + "/drag.txt'", 1, "YOU LOSE"},
      // A session's second race, which keeps the whole session (the key held
      // at its load), replays the first on its way; the session goes on
      // after it, so its trace is the longer one.
      {"--autoplay --level 1 --input '" + scripts.dir() + "/next.txt' --frames 4500", 2, "YOU WIN  race time 32.00"},
  };
  for (const Case& c : cases) {
    Recorded recorded(c.race);
    ASSERT_EQ(recorded.ran().status, 0) << c.race << ": " << recorded.ran().err;
    ASSERT_EQ(recorded.races(), c.races) << c.race << ": one recording per race";
    std::string trace = recorded.data().dir() + "/replay.jsonl";
    GameRun replay = Citydash("replay '" + recorded.file() + "' --headless --trace '" + trace + "' --watch Hero,Enemy");
    EXPECT_EQ(replay.status, 0) << c.race << ": " << replay.err;
    EXPECT_EQ(replay.out.rfind(c.result, 0), 0u) << c.race << ": " << replay.out;
    const std::string original = ReadFile(recorded.trace());
    const std::string replayed = ReadFile(trace);
    EXPECT_GT(replayed.size(), 10000u) << c.race;
    EXPECT_TRUE(original.compare(0, replayed.size(), replayed) == 0 &&
                (c.races > 1 || original.size() == replayed.size()))
        << c.race << ": the traces differ";
    EXPECT_EQ(RaceFiles(recorded.data().dir()).size(), c.races) << c.race << ": a replay is not recorded again";
  }
}

// The lines of a trace stamped after frame `after`, up to frame `upTo`.
std::string TraceFrames(const std::string& trace, long long after, long long upTo) {
  std::string out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const long long frame = std::stoll(line.substr(line.find(':') + 1));
    if (frame > after && frame <= upTo) out += line + "\n";
  }
  return out;
}

long long LastFrame(const std::string& trace) {
  const std::size_t last = trace.rfind("\n{", trace.size() - 2);
  return std::stoll(trace.substr(trace.find(':', last) + 1));
}

// A session's later race keeps the session from the race's level load, with
// what the ads carry across it: the result panel's NEXT LEVEL asks for an
// interstitial, whose answer is on its way at that load, and the second time
// shows it, so that it is on screen there. The replay from the load alone
// reaches the same result, race time and hero track (it checks all three),
// and its trace from the load on is the session's, the ad lines included.
// Only what no checkpoint holds keeps more: a key held across the third
// race's load keeps all since the second's, whose replay runs that race too.
TEST(Replay, ALaterRaceRecordsFromItsLevelsLoadWithTheAdsInFlight) {
  cd::test::TempAssets scripts;
  scripts.Write("next.txt", "frame 1900 down 640 300\nframe 1901 up 640 300\n");
  scripts.Write("twice.txt",
                "frame 1900 down 640 300\nframe 1901 up 640 300\nframe 4000 down 640 300\n"
                "frame 4001 up 640 300\n");
  scripts.Write("held.txt",
                "frame 1800 down 640 300\nframe 1801 up 640 300\nframe 3850 key Z down\nframe 3900 down 640 300\n"
                "frame 3901 up 640 300\nframe 4000 key Z up\n");
  struct Case {
    std::string args;
    std::size_t races;
    std::string levels;  // the race's level and the one the replay boots into
    std::string ads;     // a line of the checkpoint's ads
    std::string result;
  };
  const Case cases[] = {
      {"--ads offline --input '" + scripts.dir() + "/next.txt' --frames 4500", 2, "level 2\nstart-level 2\n",
       "ad-network ", "next level 3"},
      {"--ads simulated --input '" + scripts.dir() + "/next.txt' --frames 4500", 2, "level 2\nstart-level 2\n",
       "ad-answer interstitial-load ", "next level 3"},
      {"--ads simulated --input '" + scripts.dir() + "/twice.txt' --frames 7000", 3, "level 3\nstart-level 3\n",
       "ad-screen interstitial ", "next level 1"},
      {"--ads offline --input '" + scripts.dir() + "/held.txt' --frames 7000", 3, "level 3\nstart-level 2\n",
       "ad-network ", "next level 1"},
  };
  for (const Case& c : cases) {
    Recorded recorded("--autoplay --level 1 " + c.args);
    ASSERT_EQ(recorded.races(), c.races) << c.args << ": " << recorded.ran().err;
    const std::string text = ReadFile(recorded.file());
    EXPECT_EQ(text.rfind("citydash race recording 2\n", 0), 0u) << c.args;
    EXPECT_NE(text.find("\n" + c.levels), std::string::npos) << c.args;
    EXPECT_NE(text.find("\n" + c.ads), std::string::npos) << c.args;
    // Nothing from before the checkpoint: the input starts after its load.
    const long long from = std::stoll(text.substr(text.find("\nfrom-frame ") + 12));
    const std::size_t input = text.find("\ninput frame ");
    ASSERT_NE(input, std::string::npos);
    EXPECT_GT(std::stoll(text.substr(input + 13)), from);
    EXPECT_GT(from, 1800);

    const std::string trace = recorded.data().dir() + "/replay.jsonl";
    GameRun replay = Citydash("replay '" + recorded.file() + "' --headless --trace '" + trace + "' --watch Hero,Enemy");
    EXPECT_EQ(replay.status, 0) << c.args << ": " << replay.err;
    EXPECT_EQ(replay.out.rfind("YOU WIN  race time ", 0), 0u) << c.args << ": " << replay.out;
    EXPECT_NE(replay.out.find(c.result), std::string::npos) << c.args << ": " << replay.out;
    const std::string replayed = ReadFile(trace);
    ASSERT_GT(replayed.size(), 10000u) << c.args;
    const long long last = LastFrame(replayed);
    EXPECT_EQ(TraceFrames(replayed, from, last), TraceFrames(ReadFile(recorded.trace()), from, last)) << c.args;
  }
}

// The first line of `text` that starts with `prefix` becomes `line`.
std::string Replaced(std::string text, const std::string& prefix, const std::string& line) {
  std::size_t at = text.find("\n" + prefix);
  EXPECT_NE(at, std::string::npos) << prefix;
  text.replace(at + 1, text.find('\n', at + 1) - at - 1, line);
  return text;
}

// `line` put in before the first line of `text` that starts with `prefix`.
std::string InsertedBefore(std::string text, const std::string& prefix, const std::string& line) {
  std::size_t at = text.find("\n" + prefix);
  EXPECT_NE(at, std::string::npos) << prefix;
  text.insert(at + 1, line + "\n");
  return text;
}

int LineOf(const std::string& text, const std::string& prefix) {
  std::size_t at = text.find("\n" + prefix);
  return 2 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

TEST(Replay, RecordingsThatCannotReplayAreRefusedWithOneLine) {
  Recorded recorded("--autoplay --level 1");
  ASSERT_NE(recorded.file(), "") << recorded.ran().err;
  const std::string good = ReadFile(recorded.file());
  const std::string dir = recorded.data().dir();
  const int sceneLine = LineOf(good, "data \"scenes/SimpleSceneGD.yaml\"");

  // The same assets with the level's scene edited.
  const std::string assets = dir + "/assets";
  fs::copy(CITYDASH_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
  std::ofstream(assets + "/scenes/SimpleSceneGD.yaml", std::ios::app) << "# edited\n";

  struct Case {
    const char* what;
    std::string text;
    std::string args;
    int status;
    std::string message;
  };
  const std::string file = dir + "/r.cdreplay";
  const Case cases[] = {
      {"changed level", good, "--assets '" + assets + "'", 2,
       file + ":" + std::to_string(sceneLine) + ": field 'data': 'scenes/SimpleSceneGD.yaml' differs"},
      {"another version", Replaced(good, "game ", "game \"0.0.1 (commit 0123456789ab)\""), "", 2,
       file + ":2: field 'game': recorded by citydash 0.0.1 (commit 0123456789ab); this is citydash"},
      {"bad number", Replaced(good, "frames ", "frames 1e3"), "", 2,
       file + ":" + std::to_string(LineOf(good, "frames ")) + ": field 'frames': bad number '1e3'"},
      {"cut short", good.substr(0, good.size() / 2), "", 2, file + ":"},
      {"missing outcome", Replaced(good, "outcome ", "track 0.1"), "", 2, file + ":"},
      // Values no run could have had are refused, not replayed to a success.
      {"a level the game lacks", Replaced(good, "level ", "level 4"), "", 2,
       file + ":3: field 'level': level 4; the game has levels 1 to 3"},
      {"negative noise", Replaced(good, "noise ", "noise -1"), "", 2,
       file + ":" + std::to_string(LineOf(good, "noise ")) + ": field 'noise': the autopilot noise goes from 0 to 1"},
      {"noise past 1", Replaced(good, "noise ", "noise 2"), "", 2,
       "field 'noise': the autopilot noise goes from 0 to 1"},
      {"negative ad latency", Replaced(good, "ad-latency ", "ad-latency -1"), "", 2,
       "field 'ad-latency': the ad latency goes from 0 to 60, found -1"},
      {"a data file the race never read",
       InsertedBefore(good, "frames ", "data \"scenes/Extra.yaml\" 0123456789abcdef"), "", 2,
       file + ":" + std::to_string(LineOf(good, "frames ")) +
           ": field 'data': the race never read 'scenes/Extra.yaml'"},
      // Read, but the run does not end as recorded: not a success.
      {"other outcome", Replaced(good, "outcome ", "outcome \"YOU LOSE\" 27.1 2"), "", 1,
       "citydash: " + file + ": the replay ended 'YOU WIN' at "},
      // The same outcome by another path is not the race either.
      {"another track", Replaced(good, "sample ", "sample 1 2 3 0 0 0 1 -1 0"), "", 1,
       "citydash: " + file + ": the replay's hero left the race's track at race frame 1 of "},
  };
  for (const Case& c : cases) {
    WriteFile(file, c.text);
    GameRun ran = Citydash("replay '" + file + "' --headless " + c.args);
    EXPECT_EQ(ran.status, c.status) << c.what << ": " << ran.err;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << c.what << ": " << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << c.what << ": " << ran.err;
    EXPECT_EQ(ran.out, "") << c.what;
  }
}

TEST(Replay, TheBestRunFileFollowsOnlyANewBestTime) {
  cd::test::TempAssets data;
  const std::string best = cd::replay::BestRecordingPath(data.dir(), 1);
  auto race = [&](const char* args) {
    GameRun ran = Citydash(std::string("--headless --autoplay --level 1 --data-dir '") + data.dir() + "' " + args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out.rfind("YOU WIN", 0), 0u) << ran.out;
  };
  race("--autopilot-noise 0.6 --autopilot-seed 7");  // the first win is the best so far
  EXPECT_NE(ReadFile(best).find("\nseed 7\n"), std::string::npos);
  race("");  // the autopilot's own line is quicker
  EXPECT_NE(ReadFile(best).find("\nseed 0\n"), std::string::npos);
  race("--autopilot-noise 0.6 --autopilot-seed 7");  // slower again: the best stays
  EXPECT_NE(ReadFile(best).find("\nseed 0\n"), std::string::npos);
  EXPECT_EQ(RaceFiles(data.dir()).size(), 3u);
  GameRun replay = Citydash("replay '" + best + "' --headless");
  EXPECT_EQ(replay.status, 0) << replay.err;
}

// A recording is a file players pass around: it carries neither the ad app
// key nor a console entry code written into the settings by hand, and, like
// every file of the data folder, it is the player's alone whatever the umask.
TEST(Replay, ARecordingCarriesNoSecretAndIsThePlayersAlone) {
  cd::test::TempAssets data;
  const std::string folder = data.dir() + "/new/citydash";
  fs::create_directories(folder);
  WriteFile(folder + "/settings.txt",
            "citydash settings 1\nstring \"AdAppKey\" \"k3y-0f-the-app\"\nstring \"ConsoleEntryCode\" "
            "\"hunter2\"\nend\n");
  fs::permissions(data.dir() + "/new", fs::perms::all);
  const mode_t oldMask = ::umask(0);
  GameRun ran = Citydash("--headless --autoplay --level 1 --data-dir '" + folder + "'");
  ::umask(oldMask);
  ASSERT_EQ(ran.status, 0) << ran.err;
  std::vector<std::string> files = RaceFiles(folder);
  files.push_back(cd::replay::BestRecordingPath(folder, 1));
  for (const std::string& file : files) {
    const std::string text = ReadFile(file);
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_EQ(text.find("k3y-0f-the-app"), std::string::npos) << file;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << file;
    EXPECT_NE(text.find("setting string \"ConsoleEntryCode\" \"(set)\""), std::string::npos) << file;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << file;
  }
  EXPECT_EQ(fs::status(cd::replay::ReplayFolder(folder)).permissions() & fs::perms::all, fs::perms::owner_all);
  GameRun replay = Citydash("replay '" + files.front() + "' --headless");
  EXPECT_EQ(replay.status, 0) << replay.err;
}

}  // namespace
