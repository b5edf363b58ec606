#pragma once
// The page around the game (platform/web/page/): what the wasm tells it, and
// what it asks of the wasm. The page's side is window.citydash (docs/web.md).

namespace cd::web {

/// The main loop is taking over: main will not return.
void NoteLoopStart();

/// A frame has run, in `milliseconds` of the page's clock: the page counts
/// it (and keeps its time in a run without a display), and after the first
/// one the game is ready for input.
void NoteFrame(double milliseconds);

/// The run has ended with `status` (the native exit status).
void NoteExit(int status);

}  // namespace cd::web
