#pragma once
// Draws what the simulated network shows over the game: a full-screen
// interstitial with a close button after a few seconds, a rewarded video with
// its countdown, reward and close, and the banner strip.

namespace cd::detail {

class SimulatedAdNetwork;

/// Registers the drawing with the window's overlays; returns the overlay token.
int AddAdOverlay(SimulatedAdNetwork& network);

}  // namespace cd::detail
