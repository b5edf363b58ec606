/*
 * Builds the version string on the first call; later calls return the same object.
 */
#include "replay/GameVersion.h"

#include "BuildInfo.h"

namespace cd::replay {

const std::string& CurrentGame() {
  static const std::string game = std::string(CITYDASH_VERSION) + " (commit " + CITYDASH_COMMIT + ")";
  return game;
}

}  // namespace cd::replay
