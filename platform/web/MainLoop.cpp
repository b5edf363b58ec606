// The browser's main loop: the page calls back once per animation frame, and
// the game's frames run from there (platform/core/MainLoop.h).

#include "platform/core/MainLoop.h"

#include <emscripten.h>

#include "platform/web/Page.h"

namespace cd {
namespace {

MainLoopSteps g_steps;

// A run without a display (headless, offscreen) takes frames as fast as it
// can; it gives the page back after this long, so that the tab stays
// responsive and the tests can read it while the race goes on.
constexpr double kBatchMilliseconds = 12.0;

void End() {
  emscripten_cancel_main_loop();
  const int status = g_steps.finish();
  // What the steps own (the session, its engine) goes now, as it would when
  // a desktop run returns.
  MainLoopSteps done = std::move(g_steps);
  done = {};
  web::NoteExit(status);
}

bool Step() {
  const double start = emscripten_get_now();
  if (!g_steps.frame()) {
    End();
    return false;
  }
  web::NoteFrame(emscripten_get_now() - start);
  return true;
}

void Turn() {
  if (g_steps.paced) {
    Step();
    return;
  }
  // Unpaced turns follow each other as soon as the page has had its turn,
  // not at the display's next refresh (settable only once the loop exists).
  static bool immediate = emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 1) == 0;
  (void)immediate;
  const double until = emscripten_get_now() + kBatchMilliseconds;
  while (Step() && emscripten_get_now() < until) {
  }
}

}  // namespace

int RunMainLoop(MainLoopSteps steps) {
  g_steps = std::move(steps);
  web::NoteLoopStart();
  // Never returns: the call ends in a JavaScript exception that unwinds the
  // stack (running its destructors, with WebAssembly's exceptions), so the
  // steps must own what they use.
  emscripten_set_main_loop(Turn, 0, /*simulate_infinite_loop=*/1);
  return 0;
}

}  // namespace cd
