#pragma once
// What the ads layer carries across a level's load, as data: a race
// recording that starts at the load keeps it, and its replay puts it back at
// the same point (Advertising::Capture, Advertising::Restore).

#include <cstdint>
#include <vector>

#include "platform/adsdk/AdNetwork.h"

namespace Modules::Advertising {

struct AdsCheckpoint {
  cd::AdNetworkState network;
  /// Seconds on the ads clock since the last permitted interstitial; the
  /// clock is the run's own time (restored with the game's clock) or, in a
  /// window, the wall clock.
  double sinceInterstitial = 0.0;
  int interstitialTimer = 0;
  /// The reward of the video on screen has been handled: its close pays.
  bool rewardEarned = false;
  /// Network events not yet handled, one a frame (Advertising::CallbackTypes values).
  std::vector<std::int32_t> queued;

  bool operator==(const AdsCheckpoint&) const = default;
};

}  // namespace Modules::Advertising
