#pragma once

#include "app/CommandLine.h"

namespace cd::app {

/// Plays: a window, the offscreen renderer or the headless loop, as the
/// options say. Returns the exit status.
int RunGame(const Options& options);

}  // namespace cd::app
