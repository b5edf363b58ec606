#pragma once

namespace cd::app {

/// Parses the command line and runs the game or the checker; returns the
/// process exit status (0 success, 2 bad data or usage).
int Run(int argc, char** argv);

}  // namespace cd::app
