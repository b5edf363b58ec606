#pragma once
// Counts every call of the global operator new in a benchmark program, so a
// benchmark can report heap allocations per frame beside its time.

#include <benchmark/benchmark.h>

namespace cd::bench {

/// Calls of operator new since the program started.
long long AllocationCount();

/// Adds a counter `name` with the allocations since `before`, per iteration.
void ReportAllocations(benchmark::State& state, long long before, const char* name = "allocs_per_frame");

}  // namespace cd::bench
