// Engine core costs: one component callback in the frame loop, and building
// a scene from its text.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/detail/Lifecycle.h"

namespace {

class BenchTick : public cd::Component {
  CD_COMPONENT(BenchTick)
 public:
  int ticks = 0;
  float speed = 1;
  cd::Ref<BenchTick> next;
  void Update() override { ++ticks; }
};

CD_REGISTER_COMPONENT(BenchTick)
void BenchTick::Describe(cd::TypeBuilder<BenchTick>& t) {
  t.Field("ticks", &BenchTick::ticks).Field("speed", &BenchTick::speed).Field("next", &BenchTick::next);
}

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// N objects with a trivial Update; reports the frame's cost per object.
void BM_FrameCostPerComponent(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  cd::Scene& scene = engine.scenes().CreateEmpty("Bench");
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) scene.CreateObject("Ticker")->AddComponent<BenchTick>();
  engine.Frame(1.0f / 60.0f);  // the Start pass
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  state.counters["per_component"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameCostPerComponent)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A scene of n objects: every tenth has two children, every component refers
// to the one before it, as level data does.
std::string GenerateScene(int n) {
  std::string out = "scene: Bench\nobjects:\n";
  out.reserve(static_cast<std::size_t>(n) * 220);
  int id = 1;
  int previousTick = 0;
  auto object = [&](const std::string& indent, int index) {
    const std::string i = std::to_string(index);
    out += indent + "- id: " + std::to_string(id++) + "\n";
    out += indent + "  name: Obj" + i + "\n";
    out += indent + "  position: [" + i + ", 0.5, " + std::to_string(index % 7) + "]\n";
    out += indent + "  rotation: [0, " + std::to_string(index % 360) + ", 0]\n";
    out += indent + "  components:\n";
    out += indent + "    - type: BenchTick\n";
    out += indent + "      id: " + std::to_string(id) + "\n";
    out += indent + "      speed: 2.5\n";
    if (previousTick) out += indent + "      next: " + std::to_string(previousTick) + "\n";
    previousTick = id++;
  };
  int made = 0;
  while (made < n) {
    object("  ", made++);
    if (made % 10 == 1 && made + 2 <= n) {
      out += "    children:\n";
      object("      ", made++);
      object("      ", made++);
    }
  }
  return out;
}

void BM_SceneLoad(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  const auto n = static_cast<int>(state.range(0));
  const std::string text = GenerateScene(n);
  for (auto _ : state) {
    cd::SceneLoadResult result = cd::SceneLoader::LoadText(text, "bench.yaml", "Bench");
    if (!result.scene) {
      state.SkipWithError(result.errors.empty() ? "no scene" : result.errors.front().what());
      break;
    }
    result.scene->Activate();
    state.PauseTiming();
    result.scene.reset();
    cd::Lifecycle::startQueue().clear();  // no frame runs here to drain it
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
  state.counters["per_object"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Destroying one root with n descendants in a scene that holds as many
// other objects: the end-of-frame sweep must not search the scene per object.
void BM_DestroySubtree(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  const auto n = static_cast<int>(state.range(0));
  cd::Scene& scene = engine.scenes().CreateEmpty("Bench");
  for (int i = 0; i < n; ++i) scene.CreateObject("Bystander");
  for (auto _ : state) {
    state.PauseTiming();
    cd::GameObject* root = scene.CreateObject("Root");
    for (int i = 0; i < n; ++i) scene.CreateObject("Part")->SetParent(root, false);
    state.ResumeTiming();
    cd::Destroy(root);
    engine.Frame(1.0f / 60.0f);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_DestroySubtree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
