#pragma once
// `citydash check`: runs the scene loader's checks over scene, prefab and asset
// files and prints every problem as FILE:LINE:COLUMN: ...

#include <string>
#include <vector>

namespace cd::app {

/// Checks the named files (paths under the assets folder, or relative to it),
/// or every file when none is named. Returns 0 when all are sound, 2 otherwise.
int RunCheck(const std::string& assetsDir, const std::vector<std::string>& files);

}  // namespace cd::app
