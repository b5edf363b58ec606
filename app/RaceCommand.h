#pragma once
// `citydash race`: many headless autopilot races of chosen levels, spread over
// threads (one engine each), with seeded steering noise so that runs differ;
// per level the win rate, race-time quantiles and the runs that went wrong.

#include <cstdint>

#include "app/CommandLine.h"

namespace cd::app {

/// Runs the races the options ask for and prints the report; returns the exit
/// status (0, 1 when a run logged errors, crashed or gave no result, 2 on bad
/// arguments).
int RunRaces(const Options& options);

/// The noise seed of one run: the same for the same race seed, level and run,
/// whichever thread runs it.
std::uint64_t RunSeed(std::uint64_t raceSeed, int level, int run);

}  // namespace cd::app
