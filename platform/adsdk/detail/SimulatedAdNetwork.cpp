/*
 * Plays an ad network as a small state machine: a request changes load state under mutex_ and
 * queues an answer, and Run later turns that answer into new load state or events. Queued answers
 * come from EndFrame when frame-driven, or from the worker thread once their time is due. EndFrame
 * is needed every frame in both modes, since it also moves the ad on screen along, writes the
 * worker's waiting log lines and raises the application pause. The mutex is not recursive, so
 * methods ending in Locked, and Schedule, expect it held, while Run, Note and Adapter must be
 * called without it.
 */
#include "platform/adsdk/detail/SimulatedAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cd::detail {
namespace {

// A fixed seed keeps frame-driven fills the same from run to run.
constexpr std::uint64_t kFrameDrivenSeed = 0x2545F4914F6CDD1DULL;

// The state must not be 0, which the shifts would map to 0 for ever. Only the shifted state is
// carried on; the multiplied value is just the output, so saving the state is enough to continue
// the sequence.
std::uint64_t NextRandom(std::uint64_t& state) {
  // xorshift64*: tiny, and the same sequence on every standard library.
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1DULL;
}

const char* UnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::RewardedVideo: return "rewarded video";
    case AdUnit::Interstitial: return "interstitial";
    case AdUnit::Banner: return "banner";
  }
  return "unknown";
}

const char* PositionName(BannerPosition p) { return p == BannerPosition::Top ? "top" : "bottom"; }

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkOptions options)
    : options_(options), mainThread_(std::this_thread::get_id()) {
  if (options_.frameDriven) {
    rng_ = kFrameDrivenSeed;
    frameAnswers_.reserve(8);
    dueScratch_.reserve(8);
  } else {
    std::random_device seed;
    rng_ = (std::uint64_t{seed()} << 32 | seed()) | 1;  // xorshift needs a state that is not 0
  }
  // Started last, because the worker uses rng_, which is set just above.
  if (!options_.frameDriven) worker_ = std::thread([this] { RunWorker(); });
}

// stopping_ is set under the lock so that the worker cannot miss the wake-up between testing it
// and going to sleep. The join lets an answer already running finish, handlers included, before
// the members go; answers still queued are dropped.
SimulatedAdNetwork::~SimulatedAdNetwork() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

// --- Scheduling ---------------------------------------------------------------

void SimulatedAdNetwork::Schedule(float delaySeconds, Answer answer, BannerPosition position) {
  // Called with mutex_ held.
  delaySeconds = std::max(0.0f, delaySeconds);
  // The frame count is a number of EndFrame calls: at 60 a second a latency of 0.5 s becomes 30,
  // and a delay of 0 becomes 1.
  if (options_.frameDriven) {
    // At least one frame: an answer never arrives inside the call that asked.
    int frames = std::max(1, static_cast<int>(std::lround(delaySeconds * kFramesPerSecond)));
    frameAnswers_.push_back({answer, frames, position});
    return;
  }
  auto due = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<float>(delaySeconds));
  // A multimap keeps the earliest answer first and allows several with the same due time.
  timed_.emplace(due, Pending{answer, 0, position});
  // The new answer may be due before the one the worker is sleeping towards, so it has to look
  // again.
  wake_.notify_all();
}

void SimulatedAdNetwork::Run(const Pending& p) {
  // Answers take the lock themselves and raise events without it.
  bool filled = false;
  switch (p.answer) {
    case Answer::InterstitialLoad: {
      {
        std::lock_guard lock(mutex_);
        filled = FillLocked();
        interstitial_ = filled ? Load::Ready : Load::None;
      }
      // Logged after the lock is released, because on the worker thread Note takes the same mutex.
      Note(filled ? "ads: interstitial loaded" : "ads: interstitial failed to load (no fill)");
      return;
    }
    case Answer::RewardedLoad: {
      {
        std::lock_guard lock(mutex_);
        filled = FillLocked();
        rewarded_ = filled ? Load::Ready : Load::None;
        // Networks keep asking in the background until a video fills.
        if (!filled) Schedule(kRewardedRetry, Answer::RewardedRetry);
      }
      Adapter(filled ? "rewarded video available" : "rewarded video not available");
      rewardedVideoAvailabilityChanged.Raise(filled);
      return;
    }
    case Answer::RewardedRetry: {
      std::lock_guard lock(mutex_);
      // A show or another Init may have started a load while the retry waited; a video that is
      // loading or ready is left alone.
      if (rewarded_ == Load::None) LoadRewardedLocked();
      return;
    }
    case Answer::BannerLoad: {
      {
        std::lock_guard lock(mutex_);
        bannerLoading_ = false;
        filled = FillLocked();
        // A load that does not fill leaves an earlier banner where it was.
        if (filled) banner_ = p.position;
      }
      Note(filled ? std::string("ads: banner loaded at the ") + PositionName(p.position)
                  : std::string("ads: banner failed to load (no fill)"));
      return;
    }
    case Answer::InterstitialOpened:
      Adapter("interstitial opened");
      interstitialOpened.Raise();
      return;
    case Answer::InterstitialClosed:
      Adapter("interstitial closed");
      interstitialClosed.Raise();
      return;
    case Answer::RewardedOpened:
      Adapter("rewarded video opened");
      rewardedVideoOpened.Raise();
      // Opening used the video up, so listeners hear that none is available until the next load
      // fills.
      rewardedVideoAvailabilityChanged.Raise(false);
      return;
    case Answer::RewardedEnded:
      Adapter("rewarded video ended and earned its reward");
      rewardedVideoEnded.Raise();
      rewardedVideoRewarded.Raise(AdPlacement{"DefaultRewardedVideo", "Reward", 1});
      return;
    case Answer::RewardedClosed:
      Adapter("rewarded video closed");
      rewardedVideoClosed.Raise();
      return;
    case Answer::BannerPresented:
      Adapter("banner presented its screen");
      bannerScreenPresented.Raise();
      return;
  }
}

void SimulatedAdNetwork::RunWorker() {
  // The lock is held for every look at the queue and given up only while waiting or while an
  // answer runs. After each wait the loop tests everything again, so a spurious wake-up does no
  // harm.
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (timed_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto first = timed_.begin();
    if (std::chrono::steady_clock::now() < first->first) {
      wake_.wait_until(lock, first->first);
      continue;
    }
    // Copied, because erasing the entry destroys the original before Run needs it.
    const Pending pending = first->second;
    timed_.erase(first);
    lock.unlock();
    Run(pending);
    lock.lock();
  }
}

void SimulatedAdNetwork::RunDueFrameAnswers() {
  // The list of due answers is kept between frames, so an answer arriving
  // mid-race allocates nothing. Taken out while the answers run: one that
  // brings the frame's end round again finds it empty and makes its own.
  std::vector<Pending> due;
  due.swap(dueScratch_);
  {
    std::lock_guard lock(mutex_);
    // Due answers are collected in the order they were queued, which keeps events in the order of
    // the calls behind them.
    for (Pending& p : frameAnswers_) {
      if (--p.frames <= 0) due.push_back(p);
    }
    // Removed before any of them runs, since Run can queue new answers into this same list.
    std::erase_if(frameAnswers_, [](const Pending& p) { return p.frames <= 0; });
  }
  for (const Pending& p : due) Run(p);
  due.clear();
  dueScratch_.swap(due);
}

// A rewarded video that does not fill keeps a load or a retry queued, so the network comes to rest
// only once one has filled. Paused state and waiting log lines do not count.
bool SimulatedAdNetwork::AtRest() const {
  std::lock_guard lock(mutex_);
  // Offline, a request changes nothing.
  const bool untouched = !asked_ || options_.kind == AdNetworkOptions::Kind::Offline;
  return untouched && initCount_ <= 1 && frameAnswers_.empty() && timed_.empty() && screen_ == Screen::None;
}

void SimulatedAdNetwork::SettleStart() {
  if (!options_.frameDriven) return;
  // The start's rewarded video, retries included, draws from the fill rolls
  // as it would have frame by frame; a network that never fills gives up
  // here, as a session whose network never rested is never cut.
  for (int round = 0; round < 64; ++round) {
    // Each round runs the whole list at once, whatever frames were left, and what those answers
    // queue waits for the next round. A miss takes two rounds, the load and then its retry, so 64
    // rounds give a lone video at most 32 rolls.
    std::vector<Pending> due;
    {
      std::lock_guard lock(mutex_);
      if (frameAnswers_.empty()) return;
      due.swap(frameAnswers_);
    }
    for (const Pending& p : due) Run(p);
  }
}

// The app key flag, the units, the debug flag and the waiting log lines are not part of the state,
// and Restore leaves them as they are.
std::optional<AdNetworkState> SimulatedAdNetwork::Capture() const {
  std::lock_guard lock(mutex_);
  AdNetworkState s;
  s.random = rng_;
  s.initCount = initCount_;
  s.interstitial = interstitial_;
  s.rewarded = rewarded_;
  s.banner = banner_;
  s.bannerLoading = bannerLoading_;
  s.asked = asked_;
  s.paused = paused_;
  s.screen = screen_;
  // Saved as seconds and not as a time point, because a steady clock reading means nothing in
  // another process.
  s.shownFor = screen_ == Screen::None ? 0.0f : ScreenSecondsLocked();
  s.rewardEarned = rewardEarned_;
  s.pauseRaised = pauseRaised_;
  if (options_.frameDriven) {
    s.pending = frameAnswers_;
  } else {
    // A threaded network's answers, in the frames of a frame-driven one,
    // which is what a replay runs. One its thread is running at this moment
    // is in neither list: as exact as a window's wall clock allows.
    const auto now = std::chrono::steady_clock::now();
    // An answer due in 0.25 s becomes 15 frames; one already late still gets 1.
    for (const auto& [due, p] : timed_) {
      Pending q = p;
      q.frames = std::max(
          1, static_cast<int>(std::lround(std::chrono::duration<double>(due - now).count() * kFramesPerSecond)));
      s.pending.push_back(q);
    }
  }
  return s;
}

void SimulatedAdNetwork::Restore(const AdNetworkState& s) {
  std::lock_guard lock(mutex_);
  rng_ = s.random;
  initCount_ = s.initCount;
  interstitial_ = s.interstitial;
  rewarded_ = s.rewarded;
  banner_ = s.banner;
  bannerLoading_ = s.bannerLoading;
  asked_ = s.asked;
  paused_ = s.paused;
  screen_ = s.screen;
  shownFor_ = s.shownFor;
  // Back-dated by the time already shown, so the wall clock carries on from the saved seconds;
  // shownFor_ does the same for frame-driven runs.
  shownSince_ = std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<float>(s.shownFor));
  rewardEarned_ = s.rewardEarned;
  // Keeps the next EndFrame from raising again a pause that the saved run had already raised.
  pauseRaised_ = s.pauseRaised;
  // Answers queued before the restore belong to the state being replaced and would fire on top of
  // the saved ones.
  frameAnswers_.clear();
  timed_.clear();
  if (options_.frameDriven) {
    frameAnswers_ = s.pending;
  } else {
    // The reverse of Capture's conversion: 30 frames become 0.5 s from now. Schedule needs mutex_,
    // which is still held here.
    for (const Pending& p : s.pending) Schedule(static_cast<float>(p.frames) / kFramesPerSecond, p.answer, p.position);
  }
}

// --- Log lines ------------------------------------------------------------------

void SimulatedAdNetwork::Note(std::string line) {
  // The log belongs to the main thread; the worker's lines wait for EndFrame.
  // Notes, not news: standard error shows them only with debug lines asked for.
  if (std::this_thread::get_id() == mainThread_) {
    Log::Debug(line);
    return;
  }
  std::lock_guard lock(mutex_);
  notes_.push_back(std::move(line));
}

// The lines are swapped out first so that the worker is not held up on mutex_ while the log is
// written.
void SimulatedAdNetwork::FlushNotes() {
  std::vector<std::string> notes;
  {
    std::lock_guard lock(mutex_);
    notes.swap(notes_);
  }
  for (const auto& n : notes) Log::Debug(n);
}

void SimulatedAdNetwork::Adapter(const char* what) {
  bool debug;
  {
    std::lock_guard lock(mutex_);
    // Copied out of the lock, since Note may take the same mutex.
    debug = debug_;
  }
  if (debug) Note(std::string("ads: adapter: ") + what);
}

// --- Set-up ------------------------------------------------------------------------

void SimulatedAdNetwork::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    ++initCount_;
    // Only whether a key was given is kept, which is all the integration check reports.
    appKeySet_ = !appKey.empty();
    units_ = units;
    if (options_.kind == AdNetworkOptions::Kind::Offline) {
      line = "ads: offline, no ads will load";
    } else {
      line = "ads: simulated network started for";
      // The first unit follows a space and later ones a comma, as in "started for rewarded video,
      // banner".
      for (std::size_t i = 0; i < units.size(); ++i) line += (i ? ", " : " ") + std::string(UnitName(units[i]));
      bool wantsRewarded = std::find(units.begin(), units.end(), AdUnit::RewardedVideo) != units.end();
      // A repeated Init does not queue a second load while a video is loading or ready.
      if (wantsRewarded && rewarded_ == Load::None) LoadRewardedLocked();
    }
  }
  Note(line);
}

void SimulatedAdNetwork::SetAdaptersDebug(bool enabled) {
  std::lock_guard lock(mutex_);
  debug_ = enabled;
}

// The pause is only recorded; queued answers keep coming while it lasts.
void SimulatedAdNetwork::OnApplicationPause(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  Adapter(paused ? "application paused" : "application resumed");
}

bool SimulatedAdNetwork::FillLocked() {
  // Returns before the roll, so forced failures do not advance the random sequence.
  if (options_.failLoad) return false;
  // The top 53 bits give a double from 0 up to but not including 1. With the strict comparison
  // below, a fill rate of 1 always fills and 0 never does.
  double roll = static_cast<double>(NextRandom(rng_) >> 11) / static_cast<double>(1ULL << 53);
  return roll < options_.fillRate;
}

// --- Interstitial ----------------------------------------------------------------

bool SimulatedAdNetwork::IsInterstitialReady() {
  std::lock_guard lock(mutex_);
  return interstitial_ == Load::Ready;
}

void SimulatedAdNetwork::LoadInterstitial() {
  std::lock_guard lock(mutex_);
  // Set even when the request is then ignored, because AtRest asks whether anything was requested,
  // not whether it had an effect.
  asked_ = true;
  if (options_.kind == AdNetworkOptions::Kind::Offline || interstitial_ != Load::None) return;
  // Loading makes further requests no-ops until the answer sets Ready or None.
  interstitial_ = Load::Loading;
  Schedule(options_.latency, Answer::InterstitialLoad);
}

// The ad counts as on screen from this call on, while the opened event follows as a queued answer.
// Nothing loads the next interstitial by itself: LoadInterstitial has to be called again.
void SimulatedAdNetwork::ShowInterstitial() {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    asked_ = true;
    line = OpenLocked(interstitial_, Screen::Interstitial, "interstitial");
    if (line.empty()) Schedule(0, Answer::InterstitialOpened);
  }
  if (!line.empty()) Note(line);
}

// An empty result means success; otherwise it is the line to log. ad refers to the caller's load
// state and is changed in place.
std::string SimulatedAdNetwork::OpenLocked(Load& ad, Screen screen, const std::string& kind) {
  if (ad != Load::Ready) return "ads: no " + kind + " is ready to show";
  // Tested before the ad is used up, so one refused because another is showing stays ready.
  if (screen_ != Screen::None) return "ads: an ad is already on screen";
  // A show uses the ad up, whether it then fails or not.
  ad = Load::None;
  if (options_.failShow) return "ads: " + kind + " failed to show";
  screen_ = screen;
  shownFor_ = 0;
  shownSince_ = std::chrono::steady_clock::now();
  rewardEarned_ = false;
  return {};
}

// --- Rewarded video ------------------------------------------------------------------

void SimulatedAdNetwork::LoadRewardedLocked() {
  rewarded_ = Load::Loading;
  Schedule(options_.latency, Answer::RewardedLoad);
}

bool SimulatedAdNetwork::IsRewardedVideoAvailable() {
  std::lock_guard lock(mutex_);
  return rewarded_ == Load::Ready;
}

void SimulatedAdNetwork::ShowRewardedVideo() {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    asked_ = true;
    line = OpenLocked(rewarded_, Screen::RewardedVideo, "rewarded video");
    if (line.empty()) {
      Schedule(0, Answer::RewardedOpened);
    } else if (rewarded_ == Load::None) {
      // Reached when no video was there or when the show failed and used it up; either way the
      // next one is asked for at once. One still loading is left to its own answer.
      LoadRewardedLocked();
    }
  }
  if (!line.empty()) Note(line);
}

// --- Banner ----------------------------------------------------------------------------

void SimulatedAdNetwork::LoadBanner(BannerSize, BannerPosition position) {
  std::lock_guard lock(mutex_);
  asked_ = true;
  // One request at a time. A new load while a banner is up is accepted and moves the banner to the
  // new position if it fills.
  if (options_.kind == AdNetworkOptions::Kind::Offline || bannerLoading_) return;
  bannerLoading_ = true;
  Schedule(options_.latency, Answer::BannerLoad, position);
}

void SimulatedAdNetwork::ClickBanner() {
  {
    std::lock_guard lock(mutex_);
    asked_ = true;
    if (!banner_) return;
    Schedule(0, Answer::BannerPresented);
  }
  Note("ads: banner opened its page");
}

// --- Self-check ---------------------------------------------------------------------------

void SimulatedAdNetwork::ValidateIntegration() {
  // Gathered under the lock and logged after it, so the report describes a single moment.
  std::vector<std::string> lines;
  {
    std::lock_guard lock(mutex_);
    const std::string head = "ads: integration check: ";
    if (options_.kind == AdNetworkOptions::Kind::Offline) {
      lines.push_back(head + "network offline, no ads will load");
    } else {
      // A fill rate of 0.25 and a latency of 0.5 read as "fill 25%, latency 0.50 s".
      lines.push_back(head + "simulated network, fill " + Fixed(options_.fillRate * 100.0, 0) + "%, latency " +
                      Fixed(options_.latency, 2) + " s" + (options_.frameDriven ? ", frame-driven" : ", threaded"));
    }
    if (initCount_ == 0) {
      lines.push_back(head + "not initialised");
    } else {
      // Whether there is a key, never the key itself.
      lines.push_back(head + "app key " + (appKeySet_ ? "set" : "MISSING"));
      std::string units;
      for (AdUnit u : units_) units += (units.empty() ? "" : ", ") + std::string(UnitName(u));
      lines.push_back(head + "ad units: " + (units.empty() ? "none" : units));
    }
    lines.push_back(head + "adapters debug " + (debug_ ? "on" : "off"));
    // Passing takes an Init, a key that is not empty and at least one unit; fill rate, latency and
    // the kind of network do not enter into it.
    bool ok = initCount_ > 0 && appKeySet_ && !units_.empty();
    lines.push_back(head + (ok ? "passed" : "FAILED"));
  }
  for (auto& l : lines) Note(std::move(l));
}

// --- The screen -------------------------------------------------------------------------------

float SimulatedAdNetwork::ScreenSecondsLocked() const {
  // Summed frame times repeat from run to run, which a clock reading would not. The result has a
  // meaning only while an ad is up, so callers test screen_ first.
  if (options_.frameDriven) return shownFor_;
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - shownSince_).count();
}

SimulatedAdNetwork::View SimulatedAdNetwork::view() const {
  std::lock_guard lock(mutex_);
  View v;
  v.screen = screen_;
  v.shownFor = screen_ == Screen::None ? 0 : ScreenSecondsLocked();
  v.rewardEarned = rewardEarned_;
  // An interstitial can be closed from 3 s on, a rewarded video once its reward is earned, and
  // with nothing on screen this is false.
  v.canClose = screen_ == Screen::Interstitial ? v.shownFor >= kInterstitialCloseAfter
                                               : screen_ == Screen::RewardedVideo && rewardEarned_;
  v.banner = banner_;
  return v;
}

bool SimulatedAdNetwork::fullScreenShowing() const {
  std::lock_guard lock(mutex_);
  return screen_ != Screen::None;
}

// Does not test canClose, so a caller acting for a player has to look at view() first. With
// nothing on screen it queues nothing.
void SimulatedAdNetwork::CloseFullScreen() {
  std::lock_guard lock(mutex_);
  if (screen_ == Screen::Interstitial) {
    Schedule(0, Answer::InterstitialClosed);
  } else if (screen_ == Screen::RewardedVideo) {
    Schedule(0, Answer::RewardedClosed);
    // The next video is requested as soon as this one closes, without a call from the game.
    LoadRewardedLocked();
  }
  screen_ = Screen::None;
}

void SimulatedAdNetwork::AdvanceScreen(float unscaledDeltaTime) {
  bool close = false;
  {
    std::lock_guard lock(mutex_);
    if (screen_ == Screen::None) return;
    shownFor_ += unscaledDeltaTime;
    float seconds = ScreenSecondsLocked();
    // The flag makes the reward a one-time event, though the condition on time stays true until
    // the video closes.
    if (screen_ == Screen::RewardedVideo && !rewardEarned_ && seconds >= kRewardedVideoLength) {
      rewardEarned_ = true;
      Schedule(0, Answer::RewardedEnded);
    }
    if (options_.frameDriven) {
      float autoClose = screen_ == Screen::Interstitial ? kInterstitialAutoClose : kRewardedAutoClose;
      // Only noted here, because CloseFullScreen takes the lock itself. If one long frame carries
      // a video past both 5 s and 6 s, the ended answer is queued before the closed one, so the
      // reward still comes first.
      close = seconds >= autoClose;
    }
  }
  if (close) CloseFullScreen();
}

void SimulatedAdNetwork::EndFrame(float unscaledDeltaTime) {
  // Runs before the screen moves on, so an answer queued by AdvanceScreen below waits for the next
  // frame's end.
  if (options_.frameDriven) RunDueFrameAnswers();
  AdvanceScreen(unscaledDeltaTime);
  FlushNotes();
  // As on a phone: a full-screen ad sends the game to the background.
  bool up = fullScreenShowing();
  // Acts only on a change: one pause when an ad goes up and one resume when it is gone, however
  // many frames lie between.
  if (options_.showOverlays && up != pauseRaised_) {
    // Recorded before the call, so that a frame's end reached from inside it does not raise the
    // same change twice.
    pauseRaised_ = up;
    if (Engine* engine = Engine::Current()) engine->ApplicationPause(up);
  }
}

int SimulatedAdNetwork::initCount() const {
  std::lock_guard lock(mutex_);
  return initCount_;
}

bool SimulatedAdNetwork::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

}  // namespace cd::detail
