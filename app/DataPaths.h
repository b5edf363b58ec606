#pragma once
// Where the game's data is. An installed game (PREFIX/bin/citydash) reads
// PREFIX/share/citydash/assets and .../sounds, wherever it is started from; a
// game run from its build tree falls back to the source folder's assets and the
// build folder's sounds. Environment variables override both, for tests and
// for trying modified data.

#include <string>

namespace cd::app {

/// CITYDASH_ASSETS, else the installed assets, else the source tree's.
std::string DefaultAssetsDir();
/// CITYDASH_SOUNDS, else the installed sounds, else the build tree's.
std::string DefaultSoundsDir();

}  // namespace cd::app
