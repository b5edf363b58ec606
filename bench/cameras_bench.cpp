// Camera costs: a rail point, a steady frame of the closing shot (rail camera,
// rail mover, two rigs and the brain), and the heap allocations such a frame
// makes (expected none).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/AllocationCounter.h"
#include "cameras/Mover.h"
#include "cameras/MoverCamera.h"
#include "cameras/Rail.h"
#include "platform/camrig/CameraBrain.h"
#include "platform/camrig/CameraRig.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "runners/MoveHero.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// Creates nodes - 1 children, since the loop starts at 1: 12 gives 11 children at z = 4, 8 ... 44,
// with x cycling through 1, 2, 0. The children are parented before the Rail component is added to
// the root.
Rail* BuildRail(cd::Scene& scene, int nodes, bool isEnemy) {
  cd::GameObject* root = scene.CreateObject("Rail");
  for (int i = 1; i < nodes; ++i) {
    cd::GameObject* node = scene.CreateObject("Node");
    node->SetParent(root);
    node->setPosition({static_cast<float>(i % 3), 1.0f, static_cast<float>(i) * 4.0f});
  }
  Rail* rail = root->AddComponent<Rail>();
  rail->isEnemy = isEnemy;
  return rail;
}

void BM_CatmullPosition(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  cd::Scene& scene = engine.scenes().CreateEmpty("Bench");
  Rail* rail = BuildRail(scene, 12, true);
  // One zero-length frame runs before timing, so the engine's first pass over the new rail is not
  // measured.
  engine.Frame(0);
  float r = 0;
  for (auto _ : state) {
    // Sweeps r across segment 5 in steps of 0.01 and wraps to 0 once it passes 1, so the timing
    // averages over the segment instead of repeating one point.
    r += 0.01f;
    if (r > 1) r = 0;
    benchmark::DoNotOptimize(rail->CatmullPosition(5, r));
  }
}
BENCHMARK(BM_CatmullPosition);

// The closing shot: the brain switched off, the rail camera looping over a
// long Catmull rail, the opponent steered along its rail, both rigs live.
struct ClosingShot {
  ClosingShot() : engine(AssetsDir()) {
    cd::Log::SetEchoToStderr(false);
    cd::Scene& scene = engine.scenes().CreateEmpty("Bench");
    Rail* cameraRail = BuildRail(scene, 40, false);
    // Same shape as the camera's rail; only isEnemy tells the two apart, and no reference to it is
    // kept here.
    BuildRail(scene, 40, true);
    cd::GameObject* opponent = scene.CreateObject("Opponent");
    // Disabled before the first frame, which leaves the Mover beside it to run.
    opponent->AddComponent<MoveHero>()->setEnabled(false);
    opponent->AddComponent<Mover>()->speed = 3;
    for (int i = 0; i < 2; ++i) {
      auto* rig = scene.CreateObject("Rig")->AddComponent<cd::CameraRig>();
      rig->kind = i == 0 ? cd::RigKind::Follow : cd::RigKind::Cinematic;
      rig->follow = cd::Ref<cd::GameObject>(opponent);
      rig->lookAt = cd::Ref<cd::GameObject>(opponent);
    }
    cd::GameObject* camera = scene.CreateObject("Main Camera");
    brain = camera->AddComponent<cd::CameraBrain>();
    railCamera = camera->AddComponent<MoverCamera>();
    railCamera->rail = cd::Ref<Rail>(cameraRail);
    railCamera->lookAt = cd::Ref<cd::GameObject>(opponent);
    railCamera->mode = PlayMode::Catmull;
    railCamera->isLooping = true;
    railCamera->speed = 20;
    engine.Frame(1.0f / 60.0f);
    // Cleared after the first frame, so the 120 warm-up frames (2 s of game time) already run with
    // the flag false.
    railCamera->setIsCompleted(false);
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60.0f);  // past every first-time cost
  }
  // Held by value; the two pointers below are borrowed from its scene and are valid only while it
  // lives.
  cd::Engine engine;
  cd::CameraBrain* brain = nullptr;
  MoverCamera* railCamera = nullptr;
};

void BM_ClosingShotFrame(benchmark::State& state) {
  ClosingShot shot;
  // Set after the constructor's warm-up and before the count is read, so the switch's own
  // allocations stay out of the result.
  shot.brain->setEnabled(state.range(0) != 0);
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) shot.engine.Frame(1.0f / 60.0f);
  // kAvgIterations divides the total by the iterations: 500 allocations over 1000 frames would
  // show as 0.5.
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(cd::bench::AllocationCount() - before),
                                                          benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClosingShotFrame)->Arg(0)->Arg(1)->ArgName("brain")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
