#pragma once
// The game's only door to the ad network. It lives in the boot scene and
// survives scene loads. The network may raise its events on threads of its
// own: the handlers only append a CallbackTypes value to a queue that this
// class shares across its instances, and the per-frame step takes one value
// off it and handles it on the main thread, so at most one network event is
// handled per frame, in the order the network raised them.
//
// The display rules: an interstitial only when one is ready and
// `_interstitialTimer` seconds have passed since the last permitted show; a
// rewarded video pays its callbacks at the close, and only when the reward
// came first; a banner loads where it is asked to.
//
// Threads: everything here but the network's event handlers runs on the main
// thread. The class-wide members belong to the running engine, so two engines
// never share a queue.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdEvent.h"
#include "ads/AdsCheckpoint.h"
#include "ads/CallbackList.h"
#include "platform/adsdk/AdNetwork.h"
#include "platform/core/Component.h"

namespace Modules::Advertising {

class Advertising : public cd::Component {
  CD_COMPONENT(Advertising)
 public:
  enum class CallbackTypes : std::int32_t {
    RewardedOpened = 0,
    RewardedClosed = 1,
    RewardedEnded = 2,
    RewardedReward = 3,
    RewardedShowFailed = 4,
    RewardedAvailable = 5,
    RewardedNotAvailable = 6,
    InterstitialOpened = 7,
    InterstitialClosed = 8,
    BannerPresented = 9,
  };
  static constexpr std::int32_t kCallbackTypeCount = 10;
  using Callback = std::function<void()>;
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  /// The registered instance: the first that started. Empty before that and
  /// once it is destroyed.
  static cd::Ref<Advertising> Instance();
  /// The wall clock of the interstitial timer (the system clock unless told
  /// otherwise: tests and headless runs set one of their own).
  static void SetClock(Clock clock);
  /// The network is at rest (AdNetwork::AtRest), no event of it waits to be
  /// handled and no rewarded video's callback waits to be paid: a race
  /// recording may start at this level's load.
  static bool AtRest();
  /// A replay starting at a level's load: the network answers its start
  /// now, and those answers are handled as the recorded session handled
  /// them, before the level existed (that is, by no one in it).
  static void SettleStart();
  /// What the ads layer carries across loads, as data, for a race recording
  /// that starts at this level's load. None while something under way is
  /// not data: a rewarded video's pay-out (the caller's callbacks), or a
  /// network that cannot tell its state (AdNetwork::Capture).
  static std::optional<AdsCheckpoint> Capture();
  /// Puts a captured state back, in place of what the run has (a replay, at
  /// the point of its run where the session took it).
  static void Restore(const AdsCheckpoint& checkpoint);

  // Scene data.
  /// Key for an iOS build; not read.
  std::string _adNetworkAppKeyIos;
  /// The key given to the network, unless $CITYDASH_AD_APP_KEY or the
  /// "AdAppKey" setting override it. Never logged.
  std::string _adNetworkAppKeyAndroid;
  /// Least whole seconds between two permitted interstitials.
  int _interstitialTimer = 0;
  /// Verbose logging of the network's adapters.
  bool _debug = false;

  // Public events, raised by the per-frame step on the main thread.
  AdEvent<> RewardedVideoAdReward;
  AdEvent<> InterstitialAdOpened;
  AdEvent<> InterstitialAdClosed;
  AdEvent<bool> RewardedVideoAvailabilityChanged;
  AdEvent<> BannerPresented;

  void SetInterstitialTimer(int value) { _interstitialTimer = value; }
  bool IsInterstitialReady();
  bool IsRewardedVideoAvailable();
  void LoadInterstitial();
  void ValidateIntegration();

  /// Shows an interstitial when one is ready and the timer allows it; in
  /// every other case loads one.
  void ShowInterstitial();
  /// Starts a rewarded video that pays one callback (or every entry of the
  /// caller's list) when it closes after earning its reward. Drops the
  /// callbacks of an earlier video that has not closed.
  void ShowRewardedVideo(Callback callback);
  void ShowRewardedVideo(std::shared_ptr<CallbackList> callbacks);
  void LoadBanner(cd::BannerPosition position);

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  std::string AdNetworkAppKey() const;
  void Subscribe();
  void Unsubscribe();
  void Dispatch(CallbackTypes value);
  bool IsInterstitialAllowed();
  bool BeginRewardedVideo();
  void ResetCallback();
  void RewardedVideoAdOpenedEvent() {}
  void RewardedVideoAdEndedEvent() {}
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAdRewardedEvent();
  void RewardedVideoAdShowFailedEvent() { ResetCallback(); }
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void BannerAdPresentedEvent();

  std::chrono::system_clock::time_point _time;
  bool _successRewardedVideo = false;
  // The network event handlers' tokens, in the order of subscription.
  std::array<int, 8> tokens_{};
  bool subscribed_ = false;
};

}  // namespace Modules::Advertising
