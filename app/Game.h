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
  int levelCount = 0;                  // level objects of the last level scene
};

/// Runs as RunGame does, but the race's outcome goes to `record` instead of
/// standard output. Each thread may run one at a time.
int RunGame(const Options& options, RaceRecord& record);

}  // namespace cd::app
