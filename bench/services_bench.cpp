// Frame costs of the timer and input services, and the heap allocations a

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvents.h"
#include "platform/timers/Timers.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// Reports the allocations per frame over the timed loop.
template <class Body>
void CountAllocations(benchmark::State& state, Body&& body) {
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) body();
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(cd::bench::AllocationCount() - before),
                                                          benchmark::Counter::kAvgIterations);
}

// n running updaters and n timers that never run out, as many hops at once would be.
void BM_TimerPhase(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  engine.scenes().CreateEmpty("Bench");
  const auto n = static_cast<int>(state.range(0));
  int calls = 0;
  for (int i = 0; i < n; ++i) {
    cd::Timers::StartUpdater(
        [&calls] {
          ++calls;
          return false;
        },
        "upWall");
    cd::Timers::Once(1e9f, [] {});
  }
  engine.Frame(1.0f / 60.0f);
  CountAllocations(state, [&] { engine.Frame(1.0f / 60.0f); });
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TimerPhase)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A timer made and fired every frame: the cost of the std::function is the
// only allocation (none for a small capture).
void BM_TimerChurn(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  engine.scenes().CreateEmpty("Bench");
  int fired = 0;
  engine.Frame(1.0f / 60.0f);
  CountAllocations(state, [&] {
    cd::Timers::Once(0.0f, [&fired] { ++fired; });
    engine.Frame(1.0f / 60.0f);
  });
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_TimerChurn)->Unit(benchmark::kMicrosecond);

// A drag: one pointer move a frame through a source, read as the runner reads it.
class DragSource : public cd::InputSource {
 public:
  void Poll(long long frame, double, std::vector<cd::InputEvent>& out) override {
    cd::InputEvent e;
    e.kind = frame == 1 ? cd::InputEventKind::PointerDown : cd::InputEventKind::PointerMove;
    e.position = {static_cast<float>(frame % 1280), 360.0f};
    out.push_back(e);
  }
};

void BM_InputPoll(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  engine.scenes().CreateEmpty("Bench");
  cd::InputService::AddSource(std::make_unique<DragSource>());
  float x = 0;
  engine.Frame(1.0f / 60.0f);
  CountAllocations(state, [&] {
    engine.Frame(1.0f / 60.0f);
    if (cd::Input::PointerHeld()) x += cd::Input::PointerPosition().x;
  });
  benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_InputPoll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
