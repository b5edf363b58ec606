// The game binary and its data folder under the conditions a player's
// machine may have: several games on one folder whose races end together,
// and a memory limit the game cannot start or race within.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/GameProcess.h"
#include "tests/support/TempAssets.h"

namespace {

namespace fs = std::filesystem;
using cd::test::ReadFile;
using cd::test::TempAssets;

// A game started in a child process of its own, its output in files.
struct Child {
  pid_t pid = -1;
  std::string out, err;
};

// Starts `citydash ARGS` without waiting; a memory limit (bytes of address
// space, 0 for none) is set in the child before the game starts.
Child Start(const std::vector<std::string>& args, const std::string& folder, int index, rlim_t memoryLimit = 0) {
  Child c;
  c.out = folder + "/out" + std::to_string(index) + ".txt";
  c.err = folder + "/err" + std::to_string(index) + ".txt";
  std::vector<std::string> argv = {CITYDASH_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  c.pid = ::fork();
  if (c.pid == 0) {
    int out = ::open(c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (memoryLimit > 0) {
      rlimit limit{memoryLimit, memoryLimit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  return c;
}

// The exit status, or -signal when a signal ended it.
int Wait(const Child& c) {
  int status = 0;
  if (::waitpid(c.pid, &status, 0) != c.pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::map<std::string, std::string> Settings(const std::string& dataDir) {
  std::map<std::string, std::string> values;
  const std::string text = ReadFile(dataDir + "/settings.txt");
  for (std::size_t at = 0; (at = text.find("float \"", at)) != std::string::npos;) {
    const std::size_t keyEnd = text.find('"', at + 7);
    const std::size_t lineEnd = text.find('\n', keyEnd);
    values[text.substr(at + 7, keyEnd - at - 7)] = text.substr(keyEnd + 2, lineEnd - keyEnd - 2);
    at = lineEnd;
  }
  return values;
}

double PrintedSeconds(const std::string& out) {
  const std::size_t at = out.find("race time ");
  return at == std::string::npos ? -1.0 : std::stod(out.substr(at + 10));
}

// Games started together on one folder, their races ending within
// milliseconds of each other: every race is recorded, each level's kept
// best is the fastest of the games that raced it, and nothing is lost.
TEST(DataFolder, GamesOnOneFolderWhoseRacesEndTogetherKeepEachOthersWork) {
  struct Game {
    int level;
    double noise;
    int seed;
  };
  struct Case {
    const char* what;
    std::vector<Game> games;
  };
  const std::vector<Case> cases = {
      {"levels 3 and 1", {{3, 0, 0}, {1, 0, 0}}},
      {"one level twice, the same race", {{1, 0, 0}, {1, 0, 0}}},
      {"one level, a sloppy and a careful hand", {{2, 0.6, 7}, {2, 0, 0}}},
      {"four at once", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0.5, 3}}},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      TempAssets data;
      std::vector<Child> children;
      for (std::size_t i = 0; i < c.games.size(); ++i) {
        const Game& g = c.games[i];
        children.push_back(Start(
            {"--headless", "--autoplay", "--quiet", "--level", std::to_string(g.level), "--autopilot-noise",
             std::to_string(g.noise), "--autopilot-seed", std::to_string(g.seed), "--data-dir", data.dir() + "/d"},
            data.dir(), static_cast<int>(i)));
      }
      std::map<int, double> fastest;
      for (std::size_t i = 0; i < children.size(); ++i) {
        ASSERT_EQ(Wait(children[i]), 0) << ReadFile(children[i].err);
        const std::string out = ReadFile(children[i].out);
        ASSERT_EQ(out.rfind("YOU WIN", 0), 0u) << out;
        const int level = c.games[i].level;
        const double seconds = PrintedSeconds(out);
        if (!fastest.contains(level) || seconds < fastest[level]) fastest[level] = seconds;
        EXPECT_EQ(ReadFile(children[i].err), "") << "no save failed";
      }
      const std::map<std::string, std::string> kept = Settings(data.dir() + "/d");
      for (const auto& [level, seconds] : fastest) {
        const std::string key = "BestTime" + std::to_string(level);
        ASSERT_TRUE(kept.contains(key)) << key;
        EXPECT_NEAR(std::stod(kept.at(key)), seconds, 1e-4) << key << ": the faster best stays";
        const std::string best = ReadFile(data.dir() + "/d/replays/best-level" + std::to_string(level) + ".cdreplay");
        EXPECT_NE(best.find("\noutcome \"YOU WIN\" "), std::string::npos) << key;
      }
      std::size_t races = 0, temporary = 0;
      for (const auto& e : fs::directory_iterator(data.dir() + "/d/replays")) {
        const std::string name = e.path().filename().string();
        races += name.rfind("race-", 0) == 0;
        temporary += name.find(".tmp-") != std::string::npos;
      }
      EXPECT_EQ(races, c.games.size()) << "one recording a race, none lost to a shared name";
      EXPECT_EQ(temporary, 0u);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define CD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CD_SANITIZED 1
#endif
#endif

// Under a memory limit the game cannot start or race within, every run ends
// either as it would anyway or with status 2 and one reason, never with a
// signal: std::bad_alloc from any allocation reaches the top.
TEST(DataFolder, RunningOutOfMemoryEndsWithStatusTwoAndOneReason) {
#ifdef CD_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit leaves them room";
#else
  TempAssets data;
  int outOfMemory = 0, won = 0;
  // Below some limit the C++ runtime cannot even start: the loader fails to
  // map a library, or a static initialiser's exception finds no memory and
  // aborts, before main. From the first limit at which main ran, no run may
  // end by a signal.
  bool mainRan = false;
  for (rlim_t megabytes = 10; megabytes <= 40; ++megabytes) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    Child c = Start({"--headless", "--autoplay", "--quiet", "--level", "1", "--data-dir", data.dir() + "/d"},
                    data.dir(), 0, megabytes << 20);
    const int status = Wait(c);
    const std::string err = ReadFile(c.err);
    if (!mainRan && (status == 127 || status == -SIGABRT)) continue;
    mainRan = true;
    ASSERT_GE(status, 0) << "ended by signal " << -status << ": " << err;
    if (status == 0) {
      ++won;
      EXPECT_EQ(ReadFile(c.out).rfind("YOU WIN", 0), 0u);
      continue;
    }
    EXPECT_EQ(status, 2) << err;
    EXPECT_EQ(err, "citydash: out of memory: the game needs more memory than this system lets it have\n");
    ++outOfMemory;
  }
  EXPECT_GT(outOfMemory, 0) << "no limit made an allocation fail: the sweep misses the game's size";
  EXPECT_GT(won, 0) << "no limit was enough for a race";
#endif
}

}  // namespace
