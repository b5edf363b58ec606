// Runner costs: one frame of the development track with both runners racing
// (controllers, their rays, physics, triggers, camera rig), steady state, and
// the heap allocations such a frame makes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replacement new above takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
  long long before = g_allocations.load();
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before),
                                                         benchmark::Counter::kAvgIterations);
}
// A lap takes about 36 s; keep the measured frames on one lap.
BENCHMARK(BM_TestTrackRunningFrame)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
