// The ads module's per-frame step: its cost with nothing queued (every frame
// of a race), a burst drained one value a frame, and network threads
// appending while the main thread drains. With heap allocations per frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "ads/Advertising.h"
#include "bench/support/AllocationCounter.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace {

using Modules::Advertising::Advertising;

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

struct AdsWorld {
  AdsWorld() : engine(AssetsDir()) {
    cd::Log::SetEchoToStderr(false);
    engine.scenes().CreateEmpty("Bench");
    ads = engine.scenes().active()->CreateObject("Ads")->AddComponent<Advertising>();
    ads->InterstitialAdOpened.Subscribe([this] { ++handled; });
    engine.Frame(1.0f / 60.0f);
  }
  cd::Engine engine;
  Advertising* ads = nullptr;
  long handled = 0;
};

template <class Body>
void CountAllocations(benchmark::State& state, Body&& body) {
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) body();
  state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(cd::bench::AllocationCount() - before),
                                                         benchmark::Counter::kAvgIterations);
}

void BM_AdsStepNothingQueued(benchmark::State& state) {
  AdsWorld w;
  CountAllocations(state, [&] { w.ads->Update(); });
}
BENCHMARK(BM_AdsStepNothingQueued);

// One network event raised and one handled per step, through a public event.
void BM_AdsEventToHandler(benchmark::State& state) {
  AdsWorld w;
  cd::AdNetwork& net = cd::AdSdk::Network();
  CountAllocations(state, [&] {
    net.interstitialOpened.Raise();
    w.ads->Update();
  });
  benchmark::DoNotOptimize(w.handled);
}
BENCHMARK(BM_AdsEventToHandler);

// The main thread's step while state.range(0) threads keep about a thousand
// events waiting (more would only grow the queue).
void BM_AdsStepUnderContention(benchmark::State& state) {
  AdsWorld w;
  cd::AdNetwork& net = cd::AdSdk::Network();
  std::atomic<bool> stop{false};
  std::atomic<long> waiting{0};
  w.ads->InterstitialAdOpened.Subscribe([&] { waiting.fetch_sub(1); });
  std::vector<std::thread> threads;
  for (int i = 0; i < state.range(0); ++i) {
    threads.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        if (waiting.load(std::memory_order_relaxed) >= 1000) continue;
        waiting.fetch_add(1);
        net.interstitialOpened.Raise();
      }
    });
  }
  for (auto _ : state) w.ads->Update();
  stop = true;
  for (auto& t : threads) t.join();
  benchmark::DoNotOptimize(w.handled);
}
BENCHMARK(BM_AdsStepUnderContention)->Arg(1)->Arg(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
