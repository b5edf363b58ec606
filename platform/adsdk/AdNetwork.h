#pragma once
// The ad network as the game sees it: the operations the ads module calls and
// the eight events it listens to. The simulated network (AdSdk.h) sits behind
// it today; a real mediation SDK's adapter can take its place without touching
// ads/.
//
// Threads: the operations are called on the main thread. The events may be
// raised on any thread, the network's own included, so a handler must be safe
// to run there (the ads module only appends to a locked queue).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

/// What a network carries from one frame to the next, as data: a race
/// recording that starts at a level's load keeps it, and its replay puts it
/// back there. Never the app key (a secret): the replay's network is started
/// with a key of its own, or none, as the recorded run's was.
struct AdNetworkState {
  enum class Load { None, Loading, Ready };
  enum class Screen { None, Interstitial, RewardedVideo };
  /// What an answer on its way does when it comes.
  enum class Answer {
    InterstitialLoad,    // draws a fill: ready or none
    RewardedLoad,        // draws a fill: available, or a retry later
    RewardedRetry,       // asks again for a rewarded video that did not fill
    BannerLoad,          // draws a fill: the banner at `position`
    InterstitialOpened,  // the events of what is on screen
    InterstitialClosed,
    RewardedOpened,
    RewardedEnded,
    RewardedClosed,
    BannerPresented,
  };
  struct Pending {
    Answer answer = Answer::InterstitialLoad;
    int frames = 1;  // frame ends until it comes, at least 1
    BannerPosition position = BannerPosition::Bottom;
    bool operator==(const Pending&) const = default;
  };

  std::uint64_t random = 1;  // the fill draws' generator
  int initCount = 0;
  Load interstitial = Load::None;
  Load rewarded = Load::None;
  std::optional<BannerPosition> banner;  // loaded, at this position
  bool bannerLoading = false;
  bool asked = false;   // anything beyond the start's own load was asked for
  bool paused = false;  // the application said it is in the background
  Screen screen = Screen::None;
  float shownFor = 0.0f;  // seconds the full-screen ad has been up
  bool rewardEarned = false;
  bool pauseRaised = false;      // the network has paused the application for its ad
  std::vector<Pending> pending;  // in the order they come

  bool operator==(const AdNetworkState&) const = default;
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
  // first frame when its checkpoint holds the network's state (Capture,
  // Restore), or, for a network that cannot tell it, when the network is in
  // a state a fresh start reaches: AtRest and SettleStart say whether it is,
  // and bring a fresh start there.
  /// Nothing was asked of the network but what its start does by itself, that
  /// has been answered, and nothing is on screen or on its way.
  virtual bool AtRest() const { return true; }
  /// Answers at once what the network's start asked for, as it would have
  /// in the frames to come (a replay starting at a level's load).
  virtual void SettleStart() {}
  /// Its state as data, or none when it cannot tell (a real SDK's adapter
  /// keeps its state to itself): a race may then start at a load only when
  /// the network is AtRest.
  virtual std::optional<AdNetworkState> Capture() const { return std::nullopt; }
  /// Puts a captured state back in place of its own: what was on its way is
  /// dropped and the state's answers come instead.
  virtual void Restore(const AdNetworkState& /*state*/) {}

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
