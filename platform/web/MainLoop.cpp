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

// Runs a frame that starts at `start` (the page's clock, ms); false when the
// run is over. The clock is read once a frame: within a batch a frame starts
// when the one before it ended, so its time includes telling the page.
bool Step(double start, double& end) {
  if (!g_steps.frame()) {
    End();
    return false;
  }
  end = emscripten_get_now();
  web::NoteFrame(end - start);
  return true;
}

void Turn() {
  double start = emscripten_get_now(), end = start;
  if (g_steps.paced) {
    Step(start, end);
    return;
  }
  // Unpaced turns follow each other as soon as the page has had its turn,
  // not at the display's next refresh (settable only once the loop exists).
  static bool immediate = emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 1) == 0;
  (void)immediate;
  const double until = start + kBatchMilliseconds;
  while (Step(start, end) && end < until) start = end;
}

}  // namespace

int RunMainLoop(MainLoopSteps steps) {
  g_steps = std::move(steps);
  web::NoteLoopStart();
  // Never returns: the call ends in a JavaScript exception that unwinds the
  // stack (running its destructors, with WebAssembly's exceptions), so the
  // steps must own what they use.
  // A run with a display takes one turn per animation frame (0); one without
  // starts on a timer of a millisecond, not at the display's next refresh (up
  // to 17 ms away), and its turns then follow each other at once (Turn).
  const int turnsPerSecond = g_steps.paced ? 0 : 1000;
  emscripten_set_main_loop(Turn, turnsPerSecond, /*simulate_infinite_loop=*/1);
  return 0;
}

}  // namespace cd
