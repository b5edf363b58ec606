#include "ads/Advertising.h"

#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/adsdk/AdSdk.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"

using cd::AdNetwork;
using cd::AdSdk::Network;

namespace Modules::Advertising {
namespace {

using CallbackTypes = Advertising::CallbackTypes;

// The queue between the network's threads and the main thread. The network's
// handlers hold it by a shared pointer, so a late event from a network thread
// never lands in freed memory.
class CallbackQueue {
 public:
  // Room for a burst of answers, so the first one mid-race allocates nothing.
  CallbackQueue() { values_.reserve(16); }

  void Push(CallbackTypes value) {
    std::lock_guard lock(mutex_);
    values_.push_back(value);
  }
  // The emptiness test and the removal are one step, so no value is taken twice.
  bool Empty() {
    std::lock_guard lock(mutex_);
    return head_ == values_.size();
  }
  std::vector<std::int32_t> Waiting() {
    std::lock_guard lock(mutex_);
    std::vector<std::int32_t> out;
    for (std::size_t i = head_; i < values_.size(); ++i) out.push_back(static_cast<std::int32_t>(values_[i]));
    return out;
  }
  void Replace(const std::vector<std::int32_t>& waiting) {
    std::lock_guard lock(mutex_);
    values_.clear();
    head_ = 0;
    for (std::int32_t v : waiting) values_.push_back(static_cast<CallbackTypes>(v));
  }
  std::optional<CallbackTypes> TryPop() {
    std::lock_guard lock(mutex_);
    if (head_ == values_.size()) return std::nullopt;
    CallbackTypes value = values_[head_++];
    // A vector read from a moving head keeps its capacity, so a steady flow of
    // events allocates nothing; the part already read goes once it is the larger.
    if (head_ == values_.size()) {
      values_.clear();
      head_ = 0;
    } else if (head_ >= kCompactAfter && head_ * 2 >= values_.size()) {
      values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return value;
  }

 private:
  static constexpr std::size_t kCompactAfter = 64;
  std::mutex mutex_;
  std::vector<CallbackTypes> values_;
  std::size_t head_ = 0;
};

// The class-wide members, one set per engine: made when the class is first
// used in a run and never replaced while the engine lives.
struct ClassWide final : cd::EngineSystem {
  cd::Ref<Advertising> instance;
  std::shared_ptr<CallbackQueue> callbacksToDispatch = std::make_shared<CallbackQueue>();
  Advertising::Callback actionCallback;
  std::shared_ptr<CallbackList> actionsCallback;
  Advertising::Clock clock = [] { return std::chrono::system_clock::now(); };
};

ClassWide& Shared() { return cd::Engine::Get().System<ClassWide>(); }

}  // namespace

CD_REGISTER_COMPONENT_AS(Modules::Advertising::Advertising, Advertising, "Advertising")

void Advertising::Describe(cd::TypeBuilder<Advertising>& t) {
  t.Field("_adNetworkAppKeyIos", &Advertising::_adNetworkAppKeyIos)
      .Field("_adNetworkAppKeyAndroid", &Advertising::_adNetworkAppKeyAndroid)
      .Field("_interstitialTimer", &Advertising::_interstitialTimer)
      .Field("_debug", &Advertising::_debug)
      .Method("ShowInterstitial", &Advertising::ShowInterstitial)
      .Method("LoadInterstitial", &Advertising::LoadInterstitial)
      .Method("SetInterstitialTimer", &Advertising::SetInterstitialTimer)
      .Method("ValidateIntegration", &Advertising::ValidateIntegration);
}

cd::Ref<Advertising> Advertising::Instance() { return Shared().instance; }

bool Advertising::AtRest() {
  ClassWide& shared = Shared();
  return cd::AdSdk::Network().AtRest() && shared.callbacksToDispatch->Empty() && !shared.actionCallback &&
         !shared.actionsCallback;
}

void Advertising::SettleStart() {
  ClassWide& shared = Shared();
  cd::AdSdk::Network().SettleStart();
  while (shared.callbacksToDispatch->TryPop()) {
  }
}

std::optional<AdsCheckpoint> Advertising::Capture() {
  ClassWide& shared = Shared();
  // A rewarded video's pay-out is its caller's code, which no file can hold.
  if (shared.actionCallback || shared.actionsCallback) return std::nullopt;
  std::optional<cd::AdNetworkState> network = cd::AdSdk::Network().Capture();
  if (!network) return std::nullopt;
  AdsCheckpoint c;
  c.network = std::move(*network);
  c.queued = shared.callbacksToDispatch->Waiting();
  if (Advertising* ads = shared.instance.get()) {
    c.sinceInterstitial = std::chrono::duration<double>(shared.clock() - ads->_time).count();
    c.interstitialTimer = ads->_interstitialTimer;
    c.rewardEarned = ads->_successRewardedVideo;
  }
  return c;
}

void Advertising::Restore(const AdsCheckpoint& c) {
  ClassWide& shared = Shared();
  cd::AdSdk::Network().Restore(c.network);
  shared.callbacksToDispatch->Replace(c.queued);
  shared.actionCallback = nullptr;
  shared.actionsCallback = nullptr;
  if (Advertising* ads = shared.instance.get()) {
    // Rounded to the clock's ticks: the seconds came from a whole number of them.
    ads->_time = shared.clock() - std::chrono::round<std::chrono::system_clock::duration>(
                                      std::chrono::duration<double>(c.sinceInterstitial));
    ads->_interstitialTimer = c.interstitialTimer;
    ads->_successRewardedVideo = c.rewardEarned;
  }
}

void Advertising::SetClock(Clock clock) { Shared().clock = std::move(clock); }

std::string Advertising::AdNetworkAppKey() const { return cd::AdSdk::ResolveAppKey(_adNetworkAppKeyAndroid); }

// --- Set-up and tear-down ------------------------------------------------------------

void Advertising::Start() {
  ClassWide& shared = Shared();
  if (!shared.instance) {
    shared.instance = cd::Ref<Advertising>(this);
  } else {
    // A second ads object (its scene was loaded again): it still sets the
    // network up and goes at the end of this frame.
    cd::Destroy(gameObject());
  }
  _time = shared.clock();
  gameObject()->DontDestroyOnLoad();
  AdNetwork& network = Network();
  network.Init(AdNetworkAppKey(), {cd::AdUnit::RewardedVideo, cd::AdUnit::Interstitial, cd::AdUnit::Banner});
  network.SetAdaptersDebug(_debug);
  Subscribe();
}

void Advertising::Subscribe() {
  AdNetwork& n = Network();
  std::shared_ptr<CallbackQueue> queue = Shared().callbacksToDispatch;
  auto enqueue = [queue](CallbackTypes value) { return [queue, value] { queue->Push(value); }; };
  tokens_ = {
      n.rewardedVideoOpened.Subscribe(enqueue(CallbackTypes::RewardedOpened)),
      n.rewardedVideoClosed.Subscribe(enqueue(CallbackTypes::RewardedClosed)),
      n.rewardedVideoEnded.Subscribe(enqueue(CallbackTypes::RewardedEnded)),
      // The placement's details are not needed: the reward is the caller's callback.
      n.rewardedVideoRewarded.Subscribe(
          [queue](const cd::AdPlacement&) { queue->Push(CallbackTypes::RewardedReward); }),
      n.rewardedVideoAvailabilityChanged.Subscribe([queue](bool available) {
        queue->Push(available ? CallbackTypes::RewardedAvailable : CallbackTypes::RewardedNotAvailable);
      }),
      n.interstitialOpened.Subscribe(enqueue(CallbackTypes::InterstitialOpened)),
      n.interstitialClosed.Subscribe(enqueue(CallbackTypes::InterstitialClosed)),
      n.bannerScreenPresented.Subscribe(enqueue(CallbackTypes::BannerPresented)),
  };
  subscribed_ = true;
}

void Advertising::Unsubscribe() {
  if (!subscribed_) return;
  AdNetwork& n = Network();
  n.rewardedVideoOpened.Unsubscribe(tokens_[0]);
  n.rewardedVideoClosed.Unsubscribe(tokens_[1]);
  n.rewardedVideoEnded.Unsubscribe(tokens_[2]);
  n.rewardedVideoRewarded.Unsubscribe(tokens_[3]);
  n.rewardedVideoAvailabilityChanged.Unsubscribe(tokens_[4]);
  n.interstitialOpened.Unsubscribe(tokens_[5]);
  n.interstitialClosed.Unsubscribe(tokens_[6]);
  n.bannerScreenPresented.Unsubscribe(tokens_[7]);
  subscribed_ = false;
}

void Advertising::OnDestroy() {
  // The instance, the queue and the stored callbacks stay as they are.
  Unsubscribe();
}

void Advertising::OnApplicationPause(bool paused) { Network().OnApplicationPause(paused); }

// --- The per-frame step ----------------------------------------------------------------

void Advertising::Update() {
  // One value a frame, however many wait: a burst is spread over frames.
  std::optional<CallbackTypes> value = Shared().callbacksToDispatch->TryPop();
  if (value) Dispatch(*value);
}

void Advertising::Dispatch(CallbackTypes value) {
  switch (value) {
    case CallbackTypes::RewardedOpened: RewardedVideoAdOpenedEvent(); break;
    case CallbackTypes::RewardedClosed: RewardedVideoAdClosedEvent(); break;
    case CallbackTypes::RewardedEnded: RewardedVideoAdEndedEvent(); break;
    case CallbackTypes::RewardedReward: RewardedVideoAdRewardedEvent(); break;
    case CallbackTypes::RewardedShowFailed: RewardedVideoAdShowFailedEvent(); break;
    case CallbackTypes::RewardedAvailable: RewardedVideoAvailabilityChangedEvent(true); break;
    case CallbackTypes::RewardedNotAvailable: RewardedVideoAvailabilityChangedEvent(false); break;
    case CallbackTypes::InterstitialOpened: InterstitialAdOpenedEvent(); break;
    case CallbackTypes::InterstitialClosed: InterstitialAdClosedEvent(); break;
    case CallbackTypes::BannerPresented: BannerAdPresentedEvent(); break;
  }
}

void Advertising::RewardedVideoAvailabilityChangedEvent(bool available) {
  RewardedVideoAvailabilityChanged.Raise(available);
}
void Advertising::InterstitialAdOpenedEvent() { InterstitialAdOpened.Raise(); }
void Advertising::InterstitialAdClosedEvent() { InterstitialAdClosed.Raise(); }
void Advertising::BannerAdPresentedEvent() { BannerPresented.Raise(); }

// --- Network operations -----------------------------------------------------------------

bool Advertising::IsInterstitialReady() { return Network().IsInterstitialReady(); }
bool Advertising::IsRewardedVideoAvailable() { return Network().IsRewardedVideoAvailable(); }
void Advertising::LoadInterstitial() { Network().LoadInterstitial(); }
void Advertising::ValidateIntegration() { Network().ValidateIntegration(); }

// --- Interstitials ---------------------------------------------------------------------------

void Advertising::ShowInterstitial() {
  if (!IsInterstitialReady()) {
    // The timer is not consulted, so the permission is still there once one is ready.
    LoadInterstitial();
    return;
  }
  if (IsInterstitialAllowed()) {
    Network().ShowInterstitial();
    return;
  }
  LoadInterstitial();
}

bool Advertising::IsInterstitialAllowed() {
  auto now = Shared().clock();
  double elapsed = std::chrono::duration<double>(now - _time).count();
  if (elapsed >= static_cast<double>(_interstitialTimer)) {
    // The timer restarts when the show is asked for, whatever the show does.
    _time = now;
    return true;
  }
  return false;
}

// --- Rewarded videos ---------------------------------------------------------------------------

void Advertising::ShowRewardedVideo(Callback callback) {
  if (!BeginRewardedVideo()) return;
  Shared().actionCallback = std::move(callback);
  Network().ShowRewardedVideo();
}

void Advertising::ShowRewardedVideo(std::shared_ptr<CallbackList> callbacks) {
  if (!BeginRewardedVideo()) return;
  Shared().actionsCallback = std::move(callbacks);
  Network().ShowRewardedVideo();
}

bool Advertising::BeginRewardedVideo() {
  // An earlier video's callbacks go, whether this one can be shown or not.
  ResetCallback();
  if (IsRewardedVideoAvailable()) return true;
  cd::Log::Info("Rewarded video not available");
  return false;
}

void Advertising::RewardedVideoAdRewardedEvent() {
  _successRewardedVideo = true;
  RewardedVideoAdReward.Raise();
}

void Advertising::RewardedVideoAdClosedEvent() {
  if (_successRewardedVideo) {
    ClassWide& shared = Shared();
    // Copies: a callback may start the next rewarded video, which replaces them.
    Callback single = shared.actionCallback;
    std::shared_ptr<CallbackList> list = shared.actionsCallback;
    if (single) single();
    if (list) {
      const std::uint64_t version = list->version();
      for (std::size_t i = 0; i < list->size(); ++i) {
        // A copy, so the callback running is never the entry a change moves.
        Callback entry = (*list)[i];
        if (entry) entry();
        if (list->version() != version) {
          throw std::logic_error("rewarded video callbacks changed while they were paid out");
        }
      }
    }
  }
  // Not reached when a callback failed: the callbacks and the flag stay for the next close.
  ResetCallback();
}

void Advertising::ResetCallback() {
  ClassWide& shared = Shared();
  shared.actionCallback = nullptr;
  shared.actionsCallback = nullptr;
  _successRewardedVideo = false;
}

// --- Banners ----------------------------------------------------------------------------------

void Advertising::LoadBanner(cd::BannerPosition position) { Network().LoadBanner(cd::BannerSize::Standard, position); }

}  // namespace Modules::Advertising
