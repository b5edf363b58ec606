#pragma once
// The game version a recording is made by, and the only one that replays it:
// a different build may simulate a race differently.

#include <string>

namespace cd::replay {

/// "VERSION (commit COMMIT)", as --version prints it.
const std::string& CurrentGame();

}  // namespace cd::replay
