#pragma once
// `citydash check`: runs the scene loader's checks over scene, prefab and asset
// files and prints every problem as FILE:LINE:COLUMN: ...

#include <string>
#include <vector>

namespace cd::app {

/// Checks the named files (under the assets folder, relative to it, or a scene
/// or prefab anywhere else, whose references resolve in the assets folder),
/// or every file when none is named. Returns 0 when all are sound, 2 otherwise.
int RunCheck(const std::string& assetsDir, const std::vector<std::string>& files);

/// The game's own rule for its build list, beyond what the loader checks:
/// the boot scene starts the level at index 1, so a list of the boot scene
/// alone is refused. "" when the list is fine, else "build.yaml: reason".
std::string BuildListProblem(const std::vector<std::string>& buildList);

}  // namespace cd::app
