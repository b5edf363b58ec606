// Runner costs: one frame of the development track with both runners racing
// (controllers, their rays, physics, triggers, camera rig), steady state, and
// the heap allocations such a frame makes.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// Frames on the straight of the first leg, after the wall, the rope and the
// turbo pad: nothing but running, steering checks and the look target.
void BM_TestTrackRunningFrame(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  cd::SceneLoader::Install();
  engine.scenes().SetBuildList({"TestTrack"});
  engine.scenes().LoadNow("TestTrack");
  for (int i = 0; i < 60 * 12; ++i) engine.Frame(1.0f / 60.0f);
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(cd::bench::AllocationCount() - before),
                                                          benchmark::Counter::kAvgIterations);
}
// A lap takes about 36 s; keep the measured frames on one lap.
BENCHMARK(BM_TestTrackRunningFrame)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
