/*
 * Stands in for the ad SDK by recording each request and answering from plain fields. Requests
 * never raise events or change the answers, so a test must raise an opening, reward or close
 * itself.
 */
#pragma once
// A network whose answers the test gives: ready and available flags, counts
// of what was asked, and the eight events raised by hand.

#include <optional>
#include <string>
#include <vector>

#include "platform/adsdk/AdNetwork.h"

namespace cd::test {

class FakeAdNetwork : public AdNetwork {
 public:
  // Showing an ad does not clear these flags; they stay as the test set them.
  bool interstitialReady = false;
  bool rewardedAvailable = false;

  std::vector<std::string> appKeys;
  // Runs parallel to `appKeys`: one Init call adds an entry to both, so the same index describes
  // the same call.
  std::vector<std::vector<AdUnit>> inits;
  std::vector<bool> debugSwitches;
  std::vector<bool> pauses;
  int interstitialLoads = 0;
  int interstitialShows = 0;
  int rewardedShows = 0;
  int validations = 0;
  std::vector<std::pair<BannerSize, BannerPosition>> banners;
  /// What Capture tells (none: a network that keeps its state to itself).
  std::optional<AdNetworkState> state;
  std::vector<AdNetworkState> restored;

  void Init(const std::string& appKey, const std::vector<AdUnit>& units) override {
    appKeys.push_back(appKey);
    inits.push_back(units);
  }
  void SetAdaptersDebug(bool enabled) override { debugSwitches.push_back(enabled); }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  bool IsInterstitialReady() override { return interstitialReady; }
  void LoadInterstitial() override { ++interstitialLoads; }
  void ShowInterstitial() override { ++interstitialShows; }
  bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
  void ShowRewardedVideo() override { ++rewardedShows; }
  void LoadBanner(BannerSize size, BannerPosition position) override { banners.emplace_back(size, position); }
  void ValidateIntegration() override { ++validations; }
  std::optional<AdNetworkState> Capture() const override { return state; }
  // Only notes what it was given; `state` is untouched, so a later Capture still returns the
  // test's value.
  void Restore(const AdNetworkState& s) override { restored.push_back(s); }

  // Sums the subscriptions over all eight events, so zero means nobody listens to any of them. An
  // event added to the network must be added here too.
  std::size_t handlerCount() const {
    return rewardedVideoOpened.handlerCount() + rewardedVideoClosed.handlerCount() + rewardedVideoEnded.handlerCount() +
           rewardedVideoRewarded.handlerCount() + rewardedVideoAvailabilityChanged.handlerCount() +
           interstitialOpened.handlerCount() + interstitialClosed.handlerCount() + bannerScreenPresented.handlerCount();
  }
};

}  // namespace cd::test
