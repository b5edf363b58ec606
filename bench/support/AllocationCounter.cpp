/*
 * Publishes the allocations made since the caller's reading, averaged: 1200 over 600 iterations
 * shows as 2.
 */
#include "bench/support/AllocationCounter.h"

namespace cd::bench {

void ReportAllocations(benchmark::State& state, long long before, const char* name) {
  state.counters[name] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

}  // namespace cd::bench
