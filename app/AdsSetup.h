#pragma once
// The ad network of a run: the settings file's choice, then the command line's.

namespace cd {
class Engine;
}

namespace cd::app {

struct Options;

/// Before the first scene: windowed runs get the threaded network and the
/// player closes the ads; headless and offscreen runs get the frame-driven one
/// and a clock of the run's own, so their traces repeat exactly.
void ConfigureAds(const Options& options, Engine& engine, bool windowed);

}  // namespace cd::app
