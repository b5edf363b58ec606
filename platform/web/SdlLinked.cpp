// In the browser SDL2 is linked into the wasm (there is no dynamic loading),
// so the run-time loader the desktop uses (platform/render/detail/SdlLibrary.cpp,
// left out of this build) has nothing to open.

#include "platform/render/detail/SdlLibrary.h"

namespace cd::detail {

bool LoadSdl(std::string*) { return true; }
bool SdlLoaded() { return true; }
void SetSdlLibraryForTesting(const char*) {}

}  // namespace cd::detail
