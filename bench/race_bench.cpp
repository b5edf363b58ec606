// The whole headless race of level 1, as `citydash --headless --autoplay`
// runs it: frames per second of the race frames alone, the time of the frames
// that load a scene, and the heap allocations of every race frame (from the
// tap to the frame before the result), with and without a trace, counted over
// every allocator (malloc and its kin as well as operator new). The frames
// before the tap and the result frame are reported on their own: they run the
// scenes' Starts and save the best time. The program exits non-zero when any
// race frame allocated: a frame must live on storage it kept from earlier
// frames. Beside them, the load of the level scene on its own.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "bench/support/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"

namespace {

bool g_allocatedInAFrame = false;

// The shipped assets, or those of level 1 at 16 times its objects (made by
// the build with tools/levelgen.py --repeat 16).
std::string AssetsDir(bool x16) {
  return x16 ? std::string(CITYDASH_BENCH_X16) : std::string(CITYDASH_SOURCE_DIR) + "/assets";
}

cd::app::Options Level1Race(bool traced, bool x16 = false) {
  cd::app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.quiet = true;
  o.level = 1;
  o.assetsDir = AssetsDir(x16);
  o.dataDir = "/tmp/citydash-race-bench-" + std::to_string(getpid());
  if (traced) o.traceFile = o.dataDir + "-trace.jsonl";
  return o;
}

void RaceLevel1(benchmark::State& state, bool traced, bool x16) {
  cd::app::RaceRecord total;
  for (auto _ : state) {
    cd::app::RaceRecord record;
    record.allocationCount = &cd::bench::HeapAllocationCount;
    if (cd::app::RunGame(Level1Race(traced, x16), record) != 0 || !record.outcome) {
      state.SkipWithError("the race did not finish");
      return;
    }
    total.raceFrames += record.raceFrames;
    total.raceSeconds += record.raceSeconds;
    total.raceAllocations += record.raceAllocations;
    total.framesThatAllocated += record.framesThatAllocated;
    total.loadFrames += record.loadFrames;
    total.loadSeconds += record.loadSeconds;
    total.startupFrames += record.startupFrames;
    total.startupAllocations += record.startupAllocations;
    total.resultAllocations += record.resultAllocations;
  }
  const double races = static_cast<double>(state.iterations());
  const double frames = static_cast<double>(std::max(1LL, total.raceFrames));
  state.counters["race_frames"] = frames / races;
  state.counters["frame_loop_fps"] = total.raceSeconds > 0 ? frames / total.raceSeconds : 0.0;
  state.counters["load_frames_ms"] = 1000.0 * total.loadSeconds / races;
  state.counters["allocs_per_frame"] = static_cast<double>(total.raceAllocations) / frames;
  state.counters["frames_that_allocated"] = static_cast<double>(total.framesThatAllocated) / races;
  state.counters["startup_frames"] = static_cast<double>(total.startupFrames) / races;
  state.counters["startup_allocs"] = static_cast<double>(total.startupAllocations) / races;
  state.counters["result_frame_allocs"] = static_cast<double>(total.resultAllocations) / races;
  if (total.raceAllocations > 0) g_allocatedInAFrame = true;
  if (traced) std::remove(Level1Race(true).traceFile.c_str());
}

void BM_Level1Race(benchmark::State& state) { RaceLevel1(state, state.range(0) != 0, false); }
BENCHMARK(BM_Level1Race)->ArgName("trace")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same race (the copies stand far off the track: the race is the same to
// the bit) with 16 times level 1's objects in the scene: a frame must cost
// what is near the runners, not what the level holds.
void BM_Level1RaceAt16x(benchmark::State& state) { RaceLevel1(state, false, true); }
BENCHMARK(BM_Level1RaceAt16x)->Iterations(3)->Unit(benchmark::kMillisecond);

// The level scene alone, from its file to a scene ready for its first frame
// (the prefabs and assets it names are loaded too: nothing is cached between
// iterations, as nothing is when the game starts). As in the game, the boot
// scene comes first, untimed: it makes the game state the level's
// components read as they are switched on.
void LoadLevel1(benchmark::State& state, bool x16) {
  cd::Log::SetEchoToStderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<cd::Engine>(AssetsDir(x16));
    cd::SceneLoader::Install();
    engine->scenes().LoadBuildList();
    engine->scenes().LoadNow(engine->scenes().buildList().front());
    state.ResumeTiming();
    engine->scenes().LoadNow("SimpleSceneGD");
    benchmark::DoNotOptimize(engine->scenes().active());
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
void BM_LoadSimpleSceneGD(benchmark::State& state) { LoadLevel1(state, false); }
BENCHMARK(BM_LoadSimpleSceneGD)->Iterations(5)->Unit(benchmark::kMillisecond);
void BM_LoadSimpleSceneGDAt16x(benchmark::State& state) { LoadLevel1(state, true); }
BENCHMARK(BM_LoadSimpleSceneGDAt16x)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_allocatedInAFrame) {
    std::fprintf(stderr, "race_bench: race frames allocated on the heap (allocs_per_frame above)\n");
    return 1;
  }
  return 0;
}
