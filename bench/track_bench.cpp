// Track element costs once a level runs: a wading runner's steps taking
// splashes from the pool and a used turbo pad rewriting the HUD countdown
// every frame, with the heap allocations of such a frame (expected: none).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Collider.h"
#include "track/Accelerate.h"
#include "track/WallFader.h"
#include "track/WaterRun_FX.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// A runner held still on a pad, beside a fading wall, with the scene's
// splash pool and the HUD's turbo label.
const char* kScene = R"(objects:
  - id: 1
    name: GameAssets
    components:
      - {type: GameAssets, _player: 2, _turboMenu: 10}
  - id: 2
    prefab: prefabs/Runner.yaml
    name: Hero
    components:
      - {type: Rigidbody, isKinematic: true}
      - {type: MoveHero, enabled: false}
  - id: 3
    name: Pooler
    components:
      - type: ObjectPooler
        pools:
          - {tag: WaterSplash, prefab: {prefab: prefabs/WaterSplash.yaml}, size: 8}
  - id: 4
    name: Pad
    components:
      - {type: Accelerate}
  - id: 5
    name: Wall
    components:
      - {type: WallFader, _wallFade: materials/WallFade.yaml}
    children:
      - id: 6
        name: Mesh
        components:
          - {type: MeshRenderer, mesh: box, materials: [materials/Wall.yaml]}
  - id: 10
    name: TurboMenu
    components:
      - {type: Text, enabled: false}
)";

void BM_WadingStepsAndTurboCountdown(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  cd::SceneLoader::Install();
  auto loaded = cd::SceneLoader::LoadText(kScene, "track_bench.yaml", "TrackBench");
  if (!loaded.errors.empty() || !loaded.scene) {
    state.SkipWithError(loaded.errors.empty() ? "no scene" : loaded.errors.front().what());
    return;
  }
  cd::Scene& scene = engine.scenes().ReplaceNow(std::move(loaded.scene));
  engine.Frame(1.0f / 60.0f);
  cd::GameObject* hero = scene.FindActiveByName("Hero");
  auto* fx = hero->GetComponent<WaterRun_FX>();
  scene.FindActiveByName("Pad")->GetComponent<Accelerate>()->OnTriggerEnter(hero->GetComponent<cd::Collider>());
  scene.FindActiveByName("Wall")->GetComponent<WallFader>()->OnTriggerEnter(hero->GetComponent<cd::Collider>());
  // Past the turbo's end and a full round of the pool: the steady state.
  for (int i = 0; i < 120; ++i) {
    fx->StepL();
    fx->StepR();
    engine.Frame(1.0f / 60.0f);
  }
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) {
    fx->StepL();
    fx->StepR();
    engine.Frame(1.0f / 60.0f);
  }
  cd::bench::ReportAllocations(state, before);
}
BENCHMARK(BM_WadingStepsAndTurboCountdown)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
