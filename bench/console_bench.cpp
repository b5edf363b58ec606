// What the developer console costs a frame while it keeps the log, the
// game's events and the frame statistics, and what checking an entry code
// costs (the digest is slow on purpose).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/AllocationCounter.h"
#include "platform/console/Console.h"
#include "platform/console/detail/EntryCode.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// An empty frame, with the console keeping its records (1) or not (0).
void BM_FrameWithConsole(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  engine.scenes().CreateEmpty("Bench");
  if (state.range(0) == 1) cd::Console::Install();
  for (int i = 0; i < 300; ++i) engine.Frame(1.0f / 60.0f);  // fill the rings once
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  cd::bench::ReportAllocations(state, before);
}
BENCHMARK(BM_FrameWithConsole)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EntryCodeCheck(benchmark::State& state) {
  const std::string stored = cd::console_detail::StoreEntryCode("2468");
  for (auto _ : state) benchmark::DoNotOptimize(cd::console_detail::MatchesEntryCode(stored, "1357"));
}
BENCHMARK(BM_EntryCodeCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
