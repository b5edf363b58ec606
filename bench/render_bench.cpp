// Renderer costs on the demo scene: a whole frame (engine frame, draw,
// overlays, finish) offscreen at 1280 x 720, and the gather-and-draw step alone
// at a small size. Offscreen runs on Mesa's software rasteriser, so fill
// rate dominates the first figure; the second shows the CPU side.
//
// The counters median_ms and p99_ms are the --bench-frames figures of the
// same frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/render/DemoScene.h"
#include "platform/render/FrameStats.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// An engine with the demo scene and an offscreen target of that size.
struct DemoWorld {
  DemoWorld(int width, int height) {
    cd::Log::SetEchoToStderr(false);
    engine = std::make_unique<cd::Engine>(AssetsDir());
    std::string error;
    ok = cd::Window::OpenOffscreen(width, height, &error);
    if (!ok) {
      message = "offscreen target: " + error;
      return;
    }
    cd::BuildDemoScene(engine->scenes().CreateEmpty("Demo"));
    for (int i = 0; i < 10; ++i) Frame();  // GL objects, textures and reserves
  }
  ~DemoWorld() {
    cd::Window::Close();
    engine.reset();
  }
  void Frame() {
    cd::Window::PumpEvents();
    engine->Frame(1.0f / 60.0f);
    cd::Window::Present();
  }

  std::unique_ptr<cd::Engine> engine;
  bool ok = false;
  std::string message;
};

void BM_DemoFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  DemoWorld world(width, height);
  if (!world.ok) {
    state.SkipWithError(world.message.c_str());
    return;
  }
  cd::FrameStats stats(4096);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    world.Frame();
    stats.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const auto& s = world.engine->FindSystem<cd::RenderSystem>()->stats();
  state.counters["draws"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["particles"] = s.particles;
  cd::FrameStats::Summary sum = stats.Summarize();
  state.counters["median_ms"] = sum.median;
  state.counters["p99_ms"] = sum.p99;
}
BENCHMARK(BM_DemoFrame)->Args({1280, 720})->Args({64, 36})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
