#pragma once
// Heap allocations per frame beside a benchmark's time, from the counts kept
// by tests/support/alloc: operator new calls, or requests to any allocator.

#include <benchmark/benchmark.h>

#include "tests/support/alloc/AllocationCount.h"

namespace cd::bench {

using test::AllocationCount;
using test::HeapAllocationCount;

/// Adds a counter `name` with the allocations since `before`, per iteration.
void ReportAllocations(benchmark::State& state, long long before, const char* name = "allocs_per_frame");

}  // namespace cd::bench
