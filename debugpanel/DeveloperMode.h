#pragma once
// Whether the developer controls are out: the level jumps, the prototype, the
// ad checks, the debug widget and panel with its crash button. A player's
// game starts without them; they come out through the HUD toggle, the
// console once its entry code was given, or the --dev switch, and are out from
// the start in a debug build. One flag per engine, for the length of a run
// (never stored): the next start is a player's again.

namespace DeveloperMode {

/// What a run starts with: on in a debug build, off in a release build.
bool Default();
bool On();
void Set(bool on);

}  // namespace DeveloperMode
