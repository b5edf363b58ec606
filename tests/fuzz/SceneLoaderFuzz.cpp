// Scene text from anywhere must give a scene or a list of errors: no crash,
// no hang, no runaway memory. References resolve against the game's own
// assets, so prefab instances, templates and assets are reached too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One engine for the whole run: templates and assets stay cached between
  // inputs as they do in a game. It is never destroyed: at exit the services'
  // own statics may already be gone.
  static cd::Engine* engine = [] {
    cd::Log::SetEchoToStderr(false);
    auto* e = new cd::Engine(std::string(CITYDASH_SOURCE_DIR) + "/assets");
    cd::SceneLoader::Install();
    return e;
  }();
  (void)engine;
  std::string text(reinterpret_cast<const char*>(data), size);
  cd::SceneLoader::LoadText(text, "fuzz.yaml", "Fuzz");
  cd::SceneLoader::CheckPrefabText(text, "fuzz.yaml");
  return 0;
}
