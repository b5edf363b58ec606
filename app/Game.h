#pragma once

#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/RaceReport.h"

namespace cd::app {

/// Plays: a window, the offscreen renderer or the headless loop, as the
/// options say. Returns the exit status.
int RunGame(const Options& options);

/// What one run gave, for tools that run many.
struct RaceRecord {
  std::optional<RaceOutcome> outcome;  // empty: no result before the run ended
  int errors = 0;                      // error lines logged (callbacks that threw included)
  std::string firstError;
  int levelCount = 0;  // level objects of the last level scene

  // Where a headless run's time and heap go, for the race benchmark. A frame
  // that changed the active scene counts as a load frame; one before the tap
  // that starts the race as a start-up frame; the frame the result is written
  // in as the result frame; the others, from the tap on, as race frames.
  // Allocations are counted only when the caller supplies a counter.
  long long (*allocationCount)() = nullptr;
  long long raceFrames = 0;
  double raceSeconds = 0.0;
  long long raceAllocations = 0;
  long long framesThatAllocated = 0;  // race frames only
  long long loadFrames = 0;
  double loadSeconds = 0.0;
  long long startupFrames = 0;
  long long startupAllocations = 0;
  long long resultAllocations = 0;
};

/// Runs as RunGame does, but the race's outcome goes to `record` instead of
/// standard output. Each thread may run one at a time.
int RunGame(const Options& options, RaceRecord& record);

}  // namespace cd::app
