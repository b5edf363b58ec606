#pragma once
// Who drives a run's frames. On the desktop the run loops until its last
// frame; in the browser the page owns the loop and hands the game one turn per
// animation frame (platform/web/MainLoop.cpp), so a frame must return to it.
// The game writes its loop once, as a frame step and a finish, for both.

#include <functional>

namespace cd {

struct MainLoopSteps {
  /// Runs one frame; false when the run is over (it was the last frame).
  std::function<bool()> frame;
  /// Runs once after the last frame; returns the run's exit status.
  std::function<int()> finish;
  /// True when frames follow the display (a window); false when they run as
  /// fast as they can (headless, offscreen), which the browser batches into
  /// each of its turns.
  bool paced = true;
};

/// Runs `steps` to the end and returns finish()'s status, then destroys them.
/// In the browser the call does not return: it unwinds the caller's stack
/// (destroying what lives there) and the page's loop runs the frames and the
/// finish later, so the steps must own, not borrow, what they use; the status
/// goes to the page (docs/web.md).
int RunMainLoop(MainLoopSteps steps);

}  // namespace cd
