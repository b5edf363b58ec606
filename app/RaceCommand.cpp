/*
 * Plays many headless autopilot races in parallel and sums up wins and times per level. RunRaces
 * probes for the number of levels, then lays out the runs with their seeds in one vector before a
 * worker starts. Workers claim indexes from an atomic counter and write only to the claimed
 * element, while the calling thread polls a second counter to show progress. Reports are made
 * after the join, in level order, whichever thread played what.
 */
#include "app/RaceCommand.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"

namespace cd::app {
namespace {

using Clock = std::chrono::steady_clock;

// Frames a probe runs for the first level scene to load and show how many
// levels it holds.
constexpr long long kProbeFrames = 120;
constexpr int kBarWidth = 30;

// The q-quantile (0..1) by nearest rank; 0 without samples.
double Quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  // Adding 0.5 rounds to the nearest index: for 20 samples and q 0.9, 0.9 * 19 + 0.5 = 17.6 gives
  // index 17, the 18th smallest.
  auto rank = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(rank, samples.size() - 1)];
}

// Level, index and seed are set before the threads start; the rest is filled by the one worker
// that claims the run.
struct Run {
  int level = 0;
  int index = 0;
  std::uint64_t seed = 0;
  RaceRecord record;
  int status = 0;
  std::string crash;  // what escaped the run, if anything did
  // A lost race is no problem, but a race without a result is one.
  bool problem() const { return !crash.empty() || status != 0 || record.errors > 0 || !record.outcome; }
};

// Starts from fresh Options instead of a copy, so settings like --trace or --record do not reach
// runs that would share one file. The noise comes from the race command's own option, not from
// --autopilot-noise. `frames` stays -1, so a run ends with its result or at the headless cap.
Options OneRace(const Options& base, int level, std::uint64_t seed) {
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.quiet = true;
  o.level = level;
  o.dt = base.dt;
  o.assetsDir = base.assetsDir;
  o.dataDir = base.dataDir;
  o.autopilotSeed = seed;
  o.autopilotNoise = base.raceNoise;
  return o;
}

// An exception that left a worker thread would end the whole process, so whatever escapes a run is
// kept as text in `crash`.
void RunOne(const Options& base, Run& run) {
  try {
    run.status = RunGame(OneRace(base, run.level, run.seed), run.record);
  } catch (const std::exception& e) {
    run.crash = e.what();
  } catch (...) {
    run.crash = "an unknown exception";
  }
}

// The number of level objects in the first level scene, or 0 when it cannot tell.
int CountLevels(const Options& base) {
  Options probe = OneRace(base, 1, 0);
  probe.frames = kProbeFrames;
  RaceRecord record;
  try {
    RunGame(probe, record);
  } catch (const std::exception&) {
    return 0;
  }
  // Still 0 if the probe stopped early; RunRaces then skips its check of the level numbers.
  return record.levelCount;
}

class Progress {
 public:
  explicit Progress(int total) : total_(total), terminal_(::isatty(STDERR_FILENO) == 1) {}

  void Show(int done) {
    if (terminal_) {
      // For example, 7 of 20 races fill 7 * 30 / 20 = 10 cells.
      int filled = total_ > 0 ? done * kBarWidth / total_ : kBarWidth;
      std::string bar(static_cast<std::size_t>(filled), '#');
      bar.resize(kBarWidth, '.');
      std::fprintf(stderr, "\r[%s] %d/%d races", bar.c_str(), done, total_);
      if (done == total_) std::fputc('\n', stderr);
      std::fflush(stderr);
      return;
    }
    // Plain lines at every tenth, for logs and pipes.
    int tenth = total_ > 0 ? done * 10 / total_ : 10;
    // With 25 races the first line appears at 3 done (30 / 25 = 1). A poll that jumps several
    // tenths prints one line.
    if (tenth > shownTenth_ || (done == total_ && shown_ != done)) {
      shownTenth_ = tenth;
      shown_ = done;
      std::fprintf(stderr, "race: %d/%d races\n", done, total_);
      std::fflush(stderr);
    }
  }

 private:
  int total_;
  bool terminal_;
  int shownTenth_ = 0;
  int shown_ = -1;
};

void Report(int level, const std::vector<Run>& runs, float noise) {
  std::vector<double> times;  // race times in seconds
  int wins = 0, noResult = 0, errors = 0, crashes = 0;
  const Run* firstProblem = nullptr;
  for (const Run& r : runs) {
    if (r.level != level) continue;
    if (r.problem() && !firstProblem) firstProblem = &r;
    // A crashed run counts as a crash and nothing else, while a run with logged errors can still
    // add its time and its win.
    if (!r.crash.empty()) {
      ++crashes;
      continue;
    }
    if (r.record.errors > 0 || r.status != 0) ++errors;
    if (!r.record.outcome) {
      ++noResult;
      continue;
    }
    times.push_back(r.record.outcome->raceSeconds);
    wins += r.record.outcome->result == "YOU WIN" ? 1 : 0;
  }
  // Crashed and unfinished runs stay in the divisor: 9 wins in 20 runs with 2 crashes is 45%, not
  // 50%.
  int count = static_cast<int>(std::count_if(runs.begin(), runs.end(), [&](const Run& r) { return r.level == level; }));
  std::printf(
      "level %d: %d runs, win rate %.0f%% (%d), race time p10 %.2f s p50 %.2f s p90 %.2f s, "
      "no result %d, errors %d, crashes %d\n",
      level, count, count > 0 ? 100.0 * wins / count : 0.0, wins, Quantile(times, 0.1), Quantile(times, 0.5),
      Quantile(times, 0.9), noResult, errors, crashes);
  if (!firstProblem) return;
  const Run& r = *firstProblem;
  // The most telling reason comes first; "no result" is left for runs that logged nothing and
  // exited with 0.
  std::string what = !r.crash.empty()               ? "crashed: " + r.crash
                     : !r.record.firstError.empty() ? r.record.firstError
                     : r.status != 0                ? "exit status " + std::to_string(r.status)
                                                    : "no result";
  std::printf(
      "  first problem, run %d (citydash --headless --autoplay --level %d --autopilot-seed %llu "
      "--autopilot-noise %g): %s\n",
      r.index + 1, level, static_cast<unsigned long long>(r.seed), static_cast<double>(noise), what.c_str());
}

}  // namespace

// Depends on its arguments alone, so a run keeps its seed whatever the thread count or the other
// levels chosen. The level's factor exceeds the largest --runs value, so pairs do not collide:
// level 1 ends at 1100003 and level 2 starts at 2000007. Unsigned overflow wraps, and the mixing
// steps are reversible, so distinct pairs keep distinct seeds.
std::uint64_t RunSeed(std::uint64_t raceSeed, int level, int run) {
  // splitmix64 of the three, so that neighbouring runs get unrelated seeds.
  std::uint64_t z = raceSeed + 0x9e3779b97f4a7c15ULL * (static_cast<std::uint64_t>(level) * 1000003ULL +
                                                        static_cast<std::uint64_t>(run) + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int RunRaces(const Options& o) {
  std::vector<int> levels = o.raceLevels;
  // Sorting puts the highest level at the back for the check below and lets unique() drop repeats,
  // which would replay the same seeds: 3,1,3 becomes 1,3.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  if (int count = CountLevels(o); count > 0 && levels.back() > count) {
    std::fprintf(stderr, "citydash: race: there is no level %d (the game has levels 1 to %d)\n", levels.back(), count);
    return 2;
  }

  std::vector<Run> runs;
  for (int level : levels) {
    for (int i = 0; i < o.raceRuns; ++i) {
      Run r;
      r.level = level;
      r.index = i;
      r.seed = RunSeed(o.raceSeed, level, i);
      runs.push_back(std::move(r));
    }
  }
  const int total = static_cast<int>(runs.size());
  // hardware_concurrency() may return 0, hence the floor of 1. The cap below avoids idle threads:
  // 3 races on 8 cores use 3.
  int threads = o.raceThreads > 0 ? o.raceThreads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::min(threads, total);

  std::atomic<int> next{0};
  std::atomic<int> done{0};
  auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      // The atomic increment hands an index to one worker only. The vector no longer grows here,
      // so its elements stay in place without a lock.
      for (int i = next++; i < total; i = next++) {
        RunOne(o, runs[static_cast<std::size_t>(i)]);
        ++done;
      }
    });
  }
  Progress progress(total);
  // Ends because RunOne lets no exception out, so `done` reaches the total. Starting at -1 makes
  // the first pass show 0 races.
  for (int shown = -1; shown < total;) {
    int now = done.load();
    if (now != shown) progress.Show(shown = now);
    if (shown < total) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (auto& w : workers) w.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  for (int level : levels) Report(level, runs, o.raceNoise);
  std::printf("%d races on %d thread%s in %.2f s (%.1f races/s), seed %llu, noise %g\n", total, threads,
              threads == 1 ? "" : "s", seconds, seconds > 0 ? total / seconds : 0.0,
              static_cast<unsigned long long>(o.raceSeed), static_cast<double>(o.raceNoise));
  // Status 1 means that some run had a problem; a level that does not exist gives 2 before a race
  // starts.
  bool anyProblem = std::any_of(runs.begin(), runs.end(), [](const Run& r) { return r.problem(); });
  return anyProblem ? 1 : 0;
}

}  // namespace cd::app
