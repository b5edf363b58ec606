#pragma once
// Named per-frame updaters and one-shot timers, run in the frame loop after
// Update and the routines, on the main thread.
//
// One-shot timer: every frame the remaining time is reduced by the frame time
// (game time, scaled); in the first frame in which it is 0 or less the action
// is called once and the timer is removed. Each request is independent.
// Updater: the function is called once every frame; when it returns true the
// updater is removed. StopUpdater(name) removes the first running updater, in
// order of creation, with that name; nothing if there is none.
// Both end without firing when their scene is unloaded.

#include <functional>
#include <string>

namespace cd::Timers {

/// Makes the service now, at start-up, instead of at the first timer: that
/// is mid-race, where a frame should not allocate. Its place among the
/// services is not seen: it is the only one with a timer phase.
void Install();
void Once(float delaySeconds, std::function<void()> action);
void StartUpdater(std::function<bool()> update, std::string name = "");
void StopUpdater(const std::string& name);
/// Running timers and updaters (tests, the debug readouts).
int timerCount();
int updaterCount();

}  // namespace cd::Timers
