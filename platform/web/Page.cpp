// The wasm's side of the page's contract (docs/web.md): frames, the exit, and
// the positions of named objects for the browser tests.

#include "platform/web/Page.h"

#include <emscripten.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Window.h"

namespace cd::web {
namespace {

// clang-format off
EM_JS(void, cd_page_frame, (double milliseconds), {
  const page = Module.citydash;
  page.frame++;
  page.ready = true;
  if (page.frameTimes && page.frameTimes.length < page.frameTimesKept) page.frameTimes.push(milliseconds);
});

EM_JS(void, cd_page_loop_start, (), {
  Module.citydashStarted();
});

EM_JS(void, cd_page_exit, (int status), {
  Module.citydashExited(status);
});
// clang-format on

}  // namespace

// platform/web/library.js: what SDL2's browser audio needs of Emscripten.
extern "C" void cd_web_audio_helpers();

void NoteLoopStart() {
  cd_web_audio_helpers();
  cd_page_loop_start();
}

void NoteFrame(double milliseconds) { cd_page_frame(milliseconds); }

void NoteExit(int status) { cd_page_exit(status); }

}  // namespace cd::web

// Called by the page (window.citydash.watch): the world position of the active
// object named `name` into out[0..2]; false when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE bool cd_web_watch(const char* name, float* out) {
  cd::Engine* engine = cd::Engine::Current();
  if (!engine) return false;
  cd::SceneManager& scenes = engine->scenes();
  cd::GameObject* found = nullptr;
  for (cd::Scene* scene : {&scenes.persistent(), scenes.active()}) {
    if (scene && !found) found = scene->FindActiveByName(name);
  }
  if (!found) return false;
  const cd::Vector3 p = found->position();
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  return true;
}

// Called by the page when the tab is hidden or shown again: the browser runs
// no frames in a hidden tab, so the window's events are read at once, and the
// game pauses as it does when its window loses the focus.
extern "C" EMSCRIPTEN_KEEPALIVE void cd_web_pump_events() {
  if (cd::Engine::Current()) cd::Window::PumpEvents();
}
