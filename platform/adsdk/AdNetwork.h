#pragma once
// The ad network as the game sees it: the operations the ads module calls and
// the eight events it listens to. The simulated network (AdSdk.h) sits behind
// it today; a real mediation SDK's adapter can take its place without touching
// ads/.
//
// Threads: the operations are called on the main thread. The events may be
// raised on any thread, the network's own included, so a handler must be safe
// to run there (the ads module only appends to a locked queue).

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace cd {

enum class AdUnit { RewardedVideo, Interstitial, Banner };
enum class BannerPosition { Top, Bottom };
/// The network's predefined banner sizes; the game only uses the standard one.
enum class BannerSize { Standard };

/// What a rewarded video's reward event carries about its placement.
struct AdPlacement {
  std::string name;
  std::string rewardName;
  int rewardAmount = 0;
};

/// One network event. Subscribe and Unsubscribe are safe from any thread and
/// against a Raise on another one: once Unsubscribe returns, the handler is
/// not running and will not be called again. A handler must not subscribe or
/// unsubscribe handlers of the event that is calling it.
template <class... Args>
class AdNetworkEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = int;

  Token Subscribe(Handler handler) {
    std::unique_lock lock(mutex_);
    Token token = next_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
  }

  void Unsubscribe(Token token) {
    std::unique_lock lock(mutex_);
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
  }

  std::size_t handlerCount() const {
    std::shared_lock lock(mutex_);
    return handlers_.size();
  }

  /// Calls every handler in the order they subscribed. Raises from several
  /// threads run side by side; they only wait for a subscription change.
  void Raise(Args... args) {
    std::shared_lock lock(mutex_);
    for (auto& h : handlers_) h.second(args...);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::vector<std::pair<Token, Handler>> handlers_;
  Token next_ = 1;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  /// Starts the network for the app with these ad units. A second call (a
  /// second ads object) takes the new key and units; it is safe.
  virtual void Init(const std::string& appKey, const std::vector<AdUnit>& units) = 0;
  /// Verbose logging of the network's adapters.
  virtual void SetAdaptersDebug(bool enabled) = 0;
  /// The application went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool paused) = 0;

  virtual bool IsInterstitialReady() = 0;
  virtual void LoadInterstitial() = 0;
  /// Shows the ready interstitial; does nothing visible when none is ready.
  virtual void ShowInterstitial() = 0;

  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo() = 0;

  virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;

  /// Checks the set-up (key, units, adapters) and writes its findings to the log.
  virtual void ValidateIntegration() = 0;

  // A race recording may start at a level's load instead of the session's
  // first frame only when the network is in a state a fresh start reaches:
  // these two say whether it is, and bring a fresh start there.
  /// Nothing was asked of the network but what its start does by itself, that
  /// has been answered, and nothing is on screen or on its way.
  virtual bool AtRest() const { return true; }
  /// Answers at once what the network's start asked for, as it would have
  /// in the frames to come (a replay starting at a level's load).
  virtual void SettleStart() {}

  AdNetworkEvent<> rewardedVideoOpened;
  AdNetworkEvent<> rewardedVideoClosed;
  AdNetworkEvent<> rewardedVideoEnded;
  AdNetworkEvent<const AdPlacement&> rewardedVideoRewarded;
  AdNetworkEvent<bool> rewardedVideoAvailabilityChanged;
  AdNetworkEvent<> interstitialOpened;
  AdNetworkEvent<> interstitialClosed;
  AdNetworkEvent<> bannerScreenPresented;
};

}  // namespace cd
