#pragma once
// The simulated ad network: ads that load after a latency and fill at a
// given rate, full-screen ads and a banner that the overlay draws, and an
// integration self-check in the log.
//
// Frame-driven (headless, offscreen): every answer is scheduled a fixed
// number of frames ahead and raised from EndFrame on the main thread, and
// full-screen ads close by themselves, so runs repeat exactly. Threaded
// (windowed): answers come from the network's own thread after real
// latencies, and the player closes the ads.
//
// Threads: the AdNetwork operations, EndFrame, the screen calls and the log
// lines are the main thread's (the thread that made the network). The worker
// thread only changes load state and raises events; what it has to say goes
// to the log at the next EndFrame.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/adsdk/AdNetwork.h"
#include "platform/adsdk/AdSdk.h"

namespace cd::detail {

class SimulatedAdNetwork final : public AdNetwork {
 public:
  // How long things stay on screen, in seconds.
  static constexpr float kInterstitialCloseAfter = 3.0f;
  static constexpr float kRewardedVideoLength = 5.0f;
  // Frame-driven runs close full-screen ads themselves after these.
  static constexpr float kInterstitialAutoClose = 4.0f;
  static constexpr float kRewardedAutoClose = 6.0f;
  // A rewarded video that did not fill is asked for again after this.
  static constexpr float kRewardedRetry = 10.0f;
  static constexpr int kFramesPerSecond = 60;

  explicit SimulatedAdNetwork(AdNetworkOptions options);
  ~SimulatedAdNetwork() override;

  void Init(const std::string& appKey, const std::vector<AdUnit>& units) override;
  void SetAdaptersDebug(bool enabled) override;
  void OnApplicationPause(bool paused) override;
  bool IsInterstitialReady() override;
  void LoadInterstitial() override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo() override;
  void LoadBanner(BannerSize size, BannerPosition position) override;
  void ValidateIntegration() override;
  bool AtRest() const override;
  void SettleStart() override;
  std::optional<AdNetworkState> Capture() const override;
  void Restore(const AdNetworkState& state) override;

  using Screen = AdNetworkState::Screen;
  struct View {
    Screen screen = Screen::None;
    float shownFor = 0;  // seconds the full-screen ad has been up
    bool canClose = false;
    bool rewardEarned = false;
    std::optional<BannerPosition> banner;
  };
  View view() const;
  bool fullScreenShowing() const;
  /// The close button of the full-screen ad.
  void CloseFullScreen();
  /// A tap on the banner: it opens its page over the game.
  void ClickBanner();
  /// Once a frame on the main thread: raises what is due, moves the ad on
  /// screen along and pauses or resumes the application around it.
  void EndFrame(float unscaledDeltaTime);

  int initCount() const;
  bool paused() const;

 private:
  using Load = AdNetworkState::Load;
  using Pending = AdNetworkState::Pending;
  using Answer = AdNetworkState::Answer;

  // Answers are data, not closures, so that a checkpoint can hold them.
  void Schedule(float delaySeconds, Answer answer, BannerPosition position = BannerPosition::Bottom);
  /// What an answer does when it comes (without the lock held).
  void Run(const Pending& pending);
  void RunWorker();
  void RunDueFrameAnswers();
  void AdvanceScreen(float unscaledDeltaTime);
  void LoadRewardedLocked();
  /// Uses up the ready ad and puts it on screen; returns why not, or "" once it is up.
  std::string OpenLocked(Load& ad, Screen screen, const std::string& kind);
  bool FillLocked();
  void Note(std::string line);
  void FlushNotes();
  float ScreenSecondsLocked() const;
  void Adapter(const char* what);

  const AdNetworkOptions options_;
  const std::thread::id mainThread_;

  mutable std::mutex mutex_;
  int initCount_ = 0;
  bool appKeySet_ = false;
  std::vector<AdUnit> units_;
  bool debug_ = false;
  bool paused_ = false;
  Load interstitial_ = Load::None;
  Load rewarded_ = Load::None;
  std::optional<BannerPosition> banner_;
  bool bannerLoading_ = false;
  bool asked_ = false;  // anything beyond the start's own load was asked for
  std::uint64_t rng_;
  std::vector<std::string> notes_;

  // On screen: main thread only.
  Screen screen_ = Screen::None;
  float shownFor_ = 0;
  std::chrono::steady_clock::time_point shownSince_;
  bool rewardEarned_ = false;
  bool pauseRaised_ = false;

  // Frame-driven schedule: frames left and the answer, in the order made.
  std::vector<Pending> frameAnswers_;
  std::vector<Pending> dueScratch_;  // main thread only

  // Threaded schedule (the frames of each Pending unused).
  std::condition_variable wake_;
  std::multimap<std::chrono::steady_clock::time_point, Pending> timed_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace cd::detail
