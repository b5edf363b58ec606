#include "app/Game.h"

#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Trace.h"

namespace cd::app {
namespace {

// Headless runs without a frame count stop after this much game time at the
// latest, so a stuck run still ends.
constexpr long long kHeadlessFrameCap = 60LL * 60 * 10;

int Fail(const std::string& reason) {
  std::fprintf(stderr, "citydash: %s\n", reason.c_str());
  return 2;
}

}  // namespace

int RunGame(const Options& o) {
  Log::SetEchoToStderr(!o.quiet);
  if (!o.traceFile.empty()) {
    std::string error;
    if (!Trace::Open(o.traceFile, &error)) return Fail(error);
  }
  int status = 0;
  {
    Engine engine(o.assetsDir);
    SceneLoader::Install();
    engine.SetWatched(o.watch);
    try {
      engine.scenes().LoadBuildList();
      std::string first = o.scene.empty() ? engine.scenes().buildList().front() : o.scene;
      engine.scenes().LoadNow(first);
    } catch (const EngineError& e) {
      Trace::Close();
      return Fail(e.what());
    }
    long long frames = o.frames >= 0 ? o.frames : kHeadlessFrameCap;
    for (long long i = 0; i < frames && !engine.quitRequested(); ++i) engine.Frame(o.dt);
    status = engine.exitStatus();
  }
  Trace::Close();
  return status;
}

}  // namespace cd::app
