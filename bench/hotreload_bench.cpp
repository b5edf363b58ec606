// What watching the data files for a hot reload costs: a frame of an empty
// scene with and without the watcher (which looks at the files every 0.25 s,
// so every 15th frame here), and one look at every file a level was made from.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/HotReload.h"
#include "bench/support/AllocationCounter.h"
#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/FileWatch.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// The files of the first level are known to the engine; the frames then run
// on an empty scene, so that the watcher is most of what a frame does.
void LoadTheFirstLevel(cd::Engine& engine) {
  cd::Log::SetEchoToStderr(false);
  cd::SceneLoader::Install();
  engine.scenes().LoadBuildList();
  engine.scenes().LoadNow("Boot");
  engine.scenes().LoadNow("SimpleSceneGD");
  engine.scenes().CreateEmpty("Bench");
}

void BM_FrameWithWatcher(benchmark::State& state) {
  cd::Engine engine(AssetsDir());
  LoadTheFirstLevel(engine);
  if (state.range(0) == 1) engine.System<cd::app::HotReload>();
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  cd::bench::ReportAllocations(state, before);
}
BENCHMARK(BM_FrameWithWatcher)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LookAtTheFilesOfALevel(benchmark::State& state) {
  cd::Engine engine(AssetsDir());
  LoadTheFirstLevel(engine);
  cd::FileWatch watch;
  for (const std::string& path : cd::DataFile::FilesResolved()) watch.Add(path);
  std::vector<cd::FileWatch::Change> changes;
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) {
    watch.Poll(changes);
    benchmark::DoNotOptimize(changes.size());
  }
  cd::bench::ReportAllocations(state, before, "allocs_per_look");
  state.counters["files"] = static_cast<double>(watch.size());
}
BENCHMARK(BM_LookAtTheFilesOfALevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
