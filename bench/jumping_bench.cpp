// Jump costs: one step of a flight on its own (the path position and the two
// contact rays against a small road), and whole race frames of level 1 played
// by the autopilot, split into frames where the hero flies and frames where
// it runs, with the heap allocations of each.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "bench/support/AllocationCounter.h"
#include "gamestate/GameAssets.h"
#include "jumping/ParabolaController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputEvents.h"
#include "platform/physics/Collider.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// A flight that never ends within the measured frames: one low arc 2 km long
// over a road that its rays never reach. With the argument 0 the same world
// stands still, which is what the flight's own cost is read against.
void BM_FlightFrame(benchmark::State& state) {
  const bool fly = state.range(0) != 0;
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  cd::Scene& scene = engine.scenes().CreateEmpty("Bench");
  for (int i = 0; i < 40; ++i) {
    cd::GameObject* road = scene.CreateObject("Road");
    road->setTag("Ground");
    road->setPosition({0, -0.5f, i * 50.0f});
    road->AddComponent<cd::BoxCollider>()->setSize({4, 1, 50});
  }
  cd::GameObject* root = scene.CreateObject("Path");
  const cd::Vector3 points[] = {{0, 2, 0}, {0, 3, 1000}, {0, 2, 2000}};
  for (int i = 0; i < 3; ++i) {
    cd::GameObject* p = scene.CreateObject(std::to_string(i + 1));
    p->SetParent(root);
    p->setPosition(points[i]);
  }
  cd::GameObject* flyer = scene.CreateObject("Flyer");
  auto* flight = flyer->AddComponent<ParabolaController>();
  flight->ParabolaRoot = root;
  flight->Ray = flyer;
  flight->Speed = 1;
  engine.Frame(1.0f / 60.0f);
  if (fly) flight->StartJump();
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(cd::bench::AllocationCount() - before),
                                                          benchmark::Counter::kAvgIterations);
  if (fly && !flight->flying()) state.SkipWithError("the flight ended while measured");
}
BENCHMARK(BM_FlightFrame)->Arg(0)->Arg(1)->Iterations(20000);

// Level 1 from the boot scene to the result, timing every frame; a frame
// counts as flying when the hero was in the air as it began.
void BM_RaceFramesFlyingAndRunning(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  for (auto _ : state) {
    cd::Engine engine(AssetsDir());
    cd::SceneLoader::Install();
    engine.scenes().LoadBuildList();
    cd::InputService::AddSource(std::make_unique<cd::app::Autopilot>());
    engine.scenes().LoadNow("Boot");
    double flyingUs = 0, runningUs = 0;
    long long flyingFrames = 0, runningFrames = 0, flyingAllocs = 0, runningAllocs = 0;
    for (int frame = 0; frame < 60 * 40; ++frame) {
      ParabolaController* flight = nullptr;
      if (GameAssets* registry = GameAssets::Instance.get(); registry && registry->Player()) {
        flight = registry->Player()->GetComponent<ParabolaController>();
      }
      const bool flying = flight && flight->flying();
      const long long allocs = cd::bench::AllocationCount();
      auto start = std::chrono::steady_clock::now();
      engine.Frame(1.0f / 60.0f);
      double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      // Start-up frames (loading, waiting for the tap) are neither.
      if (flying) {
        flyingUs += us;
        ++flyingFrames;
        flyingAllocs += cd::bench::AllocationCount() - allocs;
      } else if (flight && frame > 120) {
        runningUs += us;
        ++runningFrames;
        runningAllocs += cd::bench::AllocationCount() - allocs;
      }
    }
    if (flyingFrames == 0) state.SkipWithError("the hero never flew");
    state.counters["flying_frames"] = static_cast<double>(flyingFrames);
    state.counters["flying_frame_us"] = flyingUs / std::max(1LL, flyingFrames);
    state.counters["running_frame_us"] = runningUs / std::max(1LL, runningFrames);
    state.counters["flying_allocs_per_frame"] = static_cast<double>(flyingAllocs) / std::max(1LL, flyingFrames);
    state.counters["running_allocs_per_frame"] = static_cast<double>(runningAllocs) / std::max(1LL, runningFrames);
  }
}
BENCHMARK(BM_RaceFramesFlyingAndRunning)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
