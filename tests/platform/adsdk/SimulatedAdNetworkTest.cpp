/*
 * Checks the simulated ad network by the events it raises, the frames they fall on and the lines
 * it logs. The tests configure AdSdk, take its network and subscribe an event log before Init, so
 * that the first load is already recorded; stepping the test world then moves latencies and ad
 * durations forward. Two tests leave this path: one drives networks directly through EndFrame to
 * compare a restored state with its original, the other lets the network run on its own thread and
 * waits in real time. The last two cover where the app key and the network options are read from,
 * and remove the settings they write.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/adsdk/AdSdk.h"
#include "platform/adsdk/detail/SimulatedAdNetwork.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Settings.h"
#include "tests/support/TestWorld.h"

// Keeps the pause calls in order, so a test can compare the whole sequence: two full-screen ads
// must give true, false, true, false.
class AdPauseProbe : public cd::Component {
  CD_COMPONENT(AdPauseProbe)
 public:
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

CD_REGISTER_COMPONENT(AdPauseProbe)
void AdPauseProbe::Describe(cd::TypeBuilder<AdPauseProbe>&) {}

namespace cd {
namespace {

using detail::SimulatedAdNetwork;
const std::vector<AdUnit> kUnits{AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner};

// Every network event as "frame name", from whichever thread raised it.
class EventLog {
 public:
  // The handlers capture this, so the log has to stay at its address while the network raises
  // events.
  explicit EventLog(AdNetwork& n) {
    Add(n.rewardedVideoOpened, "rewarded opened");
    Add(n.rewardedVideoClosed, "rewarded closed");
    Add(n.rewardedVideoEnded, "rewarded ended");
    n.rewardedVideoRewarded.Subscribe([this](const AdPlacement&) { Note("rewarded"); });
    n.rewardedVideoAvailabilityChanged.Subscribe([this](bool v) { Note(v ? "available" : "unavailable"); });
    Add(n.interstitialOpened, "interstitial opened");
    Add(n.interstitialClosed, "interstitial closed");
    Add(n.bannerScreenPresented, "banner presented");
  }
  // Returns a copy made under the lock, so the caller can read it while the network's thread adds
  // more.
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // True for an empty log as well, so check first that something was recorded.
  bool allOnThread(std::thread::id id) {
    std::lock_guard lock(mutex_);
    for (auto t : threads_)
      if (t != id) return false;
    return true;
  }

 private:
  void Add(AdNetworkEvent<>& e, const char* name) {
    e.Subscribe([this, name] { Note(name); });
  }
  void Note(const char* name) {
    std::lock_guard lock(mutex_);
    // The engine is the main thread's: on the network's own thread there is no frame to read.
    Engine* engine = Engine::Current();
    // Line and thread id are added under one lock, so the two lists keep the same length and
    // order. Off the main thread the frame is written as "-".
    lines_.push_back((engine ? std::to_string(engine->time().frameCount) : std::string("-")) + " " + name);
    threads_.push_back(std::this_thread::get_id());
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::thread::id> threads_;
};

// Configure has to come before Network, which hands out the network for these options. The offline
// kind passes through here too and is the same class; any other type would make the cast throw
// std::bad_cast.
SimulatedAdNetwork& Simulated(const AdNetworkOptions& options) {
  AdSdk::Configure(options);
  return dynamic_cast<SimulatedAdNetwork&>(AdSdk::Network());
}

// Frame-driven: half a second of latency is 30 frames; a full-screen ad
// sends the application to the background while it is up.
std::vector<std::string> RunInterstitialAndRewarded(std::vector<bool>* pauses = nullptr) {
  test::TestWorld world;
  auto* probe = world.Create("Probe")->AddComponent<AdPauseProbe>();
  AdNetworkOptions o;
  o.showOverlays = true;  // nothing draws headless, but the pause still happens
  SimulatedAdNetwork& net = Simulated(o);
  // Subscribed before Init, which starts loading the rewarded video by itself; no test code asks
  // for that load.
  EventLog log(net);
  net.Init("key", kUnits);
  net.LoadInterstitial();
  world.Step(30);
  EXPECT_TRUE(net.IsInterstitialReady());
  EXPECT_TRUE(net.IsRewardedVideoAvailable());
  net.ShowInterstitial();
  EXPECT_TRUE(AdSdk::FullScreenAdShowing());
  EXPECT_FALSE(net.IsInterstitialReady()) << "a shown ad is used up";
  world.Step(300);
  EXPECT_FALSE(AdSdk::FullScreenAdShowing());
  net.ShowRewardedVideo();
  world.Step(400);
  // Copied out here because the probe goes away with the world when the function returns.
  if (pauses) *pauses = probe->pauses;
  return log.lines();
}

TEST(SimulatedAdNetwork, FrameDrivenRunsRaiseTheSameEventsAtTheSameFramesOnTheMainThread) {
  std::vector<bool> pauses;
  std::vector<std::string> first = RunInterstitialAndRewarded(&pauses);
  // The rewarded ad is shown after 30 + 300 frames, so it opens in frame 331. Its video runs 300
  // frames, 5 s, to 631, and it closes 60 frames later, in 691. The next load counts 691 as the
  // first of its 30 frames, which gives 720, just inside the 730 frames of the run.
  EXPECT_EQ(first,
            (std::vector<std::string>{
                "30 available", "31 interstitial opened",
                "272 interstitial closed",  // closes itself once 4 s have passed
                "331 rewarded opened", "331 unavailable", "631 rewarded ended", "631 rewarded", "691 rewarded closed",
                "720 available",  // the next video loads after the close
            }));
  EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
  // The second run has a new world whose frame count starts over, so even the frame numbers must
  // match.
  EXPECT_EQ(RunInterstitialAndRewarded(), first);
}

// A network captured with answers on their way and an interstitial on
// screen, put back into a fresh one (whose own start is dropped), goes on as
// the original does: the same events at the same frames, the same fills.
TEST(SimulatedAdNetwork, ACapturedStateGoesOnInAFreshNetworkAsInTheOriginal) {
  test::TestWorld world;  // the log's engine
  AdNetworkOptions o;
  // With half of the loads left unfilled, the copy can only match if the captured state also
  // carries what decides the next fills.
  o.fillRate = 0.5f;
  // Drives its network by hand and counts its own frames, as the world would only step the one
  // network held by AdSdk. The handlers point back into the object, so it must not be copied or
  // moved.
  struct Run {
    SimulatedAdNetwork net;
    std::vector<std::string> events;
    int frame = 0;
    explicit Run(const AdNetworkOptions& options) : net(options) {
      auto note = [this](const char* name) { events.push_back(std::to_string(frame) + " " + name); };
      net.interstitialOpened.Subscribe([note] { note("interstitial opened"); });
      net.interstitialClosed.Subscribe([note] { note("interstitial closed"); });
      net.rewardedVideoAvailabilityChanged.Subscribe([note](bool v) { note(v ? "available" : "unavailable"); });
      net.rewardedVideoClosed.Subscribe([note] { note("rewarded closed"); });
    }
    void Frames(int count) {
      // The counter goes up after EndFrame, so an event in the very first call is noted as frame
      // 0.
      for (int i = 0; i < count; ++i, ++frame) net.EndFrame(1.0f / 60.0f);
    }
  };
  Run original(o);
  original.net.Init("key", kUnits);
  original.Frames(40);
  original.net.LoadInterstitial();
  original.Frames(30);
  original.net.ShowInterstitial();
  original.net.LoadBanner(BannerSize::Standard, BannerPosition::Top);
  // Ten frames are fewer than the 30 a load takes, so the banner's answer is still on its way when
  // the state is captured.
  original.Frames(10);
  std::optional<AdNetworkState> state = original.net.Capture();
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->pending.empty());

  Run copy(o);
  // The copy takes over the frame number, 80 by now, or the same events would carry different
  // labels.
  copy.frame = original.frame;
  copy.net.Init("key", kUnits);
  copy.net.Restore(*state);
  EXPECT_EQ(copy.net.Capture(), state);
  // The copy did not live through the first 80 frames, so what the original noted in them has to
  // go before the lists are compared.
  original.events.clear();
  for (Run* run : {&original, &copy}) {
    // 400 frames are more than the 4 s an interstitial stays up, so one that was on screen at the
    // capture has closed before the next show.
    run->Frames(400);
    run->net.LoadInterstitial();
    run->net.ShowRewardedVideo();
    run->Frames(900);
  }
  // Two empty lists would be equal as well and prove nothing.
  EXPECT_FALSE(copy.events.empty());
  EXPECT_EQ(copy.events, original.events);
  EXPECT_EQ(copy.net.Capture(), original.net.Capture());
}

// What a network told to fail does with a load and a show.
struct FailureCase {
  const char* name;
  AdNetworkOptions::Kind kind;
  float fill;
  bool failLoad, failShow;
  // Holds for both the interstitial and the banner after the load. Only the failing show gets this
  // far, since its loads succeed.
  bool ready;
  const char* line;  // a log line it writes, or ""
};

// GoogleTest finds this by argument lookup in the namespace of FailureCase and prints the name
// instead of the raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class AdFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AdFailureTest, LoadsAndShowsFailQuietlyForTheGame) {
  const FailureCase& c = GetParam();
  test::TestWorld world;
  AdNetworkOptions o;
  o.kind = c.kind;
  o.fillRate = c.fill;
  o.failLoad = c.failLoad;
  o.failShow = c.failShow;
  SimulatedAdNetwork& net = Simulated(o);
  EventLog log(net);
  // Only the interstitial is set up. With rewarded video among the units its own load could raise
  // an availability event, and the event log has to stay empty here.
  net.Init("key", {AdUnit::Interstitial});
  net.LoadInterstitial();
  net.LoadBanner(BannerSize::Standard, BannerPosition::Top);
  world.Step(31);
  EXPECT_EQ(net.IsInterstitialReady(), c.ready);
  EXPECT_EQ(net.view().banner.has_value(), c.ready);
  // Called even where nothing was loaded: the game may ask at any time and must get neither an
  // opened event nor an ad on screen.
  net.ShowInterstitial();
  world.Step(5);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_FALSE(net.fullScreenShowing());
  if (*c.line) {
    EXPECT_TRUE(world.LogContains(c.line)) << c.line;
  }
}

// The names become part of the test names, so they may hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, AdFailureTest,
                         ::testing::Values(FailureCase{"NoFill", AdNetworkOptions::Kind::Simulated, 0.0f, false, false,
                                                       false, "ads: interstitial failed to load (no fill)"},
                                           FailureCase{"FailLoad", AdNetworkOptions::Kind::Simulated, 1.0f, true, false,
                                                       false, "ads: no interstitial is ready to show"},
                                           FailureCase{"FailShow", AdNetworkOptions::Kind::Simulated, 1.0f, false, true,
                                                       true, "ads: interstitial failed to show"},
                                           FailureCase{"Offline", AdNetworkOptions::Kind::Offline, 1.0f, false, false,
                                                       false, "ads: offline, no ads will load"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SimulatedAdNetwork, TheSelfCheckReportsTheKeyWithoutShowingIt) {
  test::TestWorld world;
  SimulatedAdNetwork& net = Simulated({});
  // Run before Init on purpose: the check has to report the missing start and end in FAILED.
  net.ValidateIntegration();
  EXPECT_TRUE(world.LogContains("ads: integration check: not initialised"));
  EXPECT_TRUE(world.LogContains("ads: integration check: FAILED"));

  world.ClearLog();
  net.Init("k3y-s3cr3t", kUnits);
  net.Init("k3y-s3cr3t", kUnits);  // a second ads object: safe
  net.SetAdaptersDebug(true);
  net.ValidateIntegration();
  // Goes past the 30 frames of latency, so the adapter's line about the loaded video is in the log
  // before the checks.
  world.Step(40);
  EXPECT_EQ(net.initCount(), 2);
  EXPECT_TRUE(world.LogContains("ads: integration check: app key set"));
  EXPECT_TRUE(world.LogContains("ads: integration check: ad units: rewarded video, interstitial, banner"));
  EXPECT_TRUE(world.LogContains("ads: integration check: passed"));
  EXPECT_TRUE(world.LogContains("ads: adapter: rewarded video available"));
  // Looks through everything logged since ClearLog, covering both Init calls, the check and the
  // adapter lines.
  EXPECT_FALSE(world.LogContains("k3y-s3cr3t"));
}

TEST(SimulatedAdNetwork, ThreadedEventsComeFromTheNetworksOwnThread) {
  test::TestWorld world;
  AdNetworkOptions o;
  o.frameDriven = false;
  o.latency = 0.01f;
  SimulatedAdNetwork& net = Simulated(o);
  EventLog log(net);
  net.Init("key", kUnits);
  net.LoadInterstitial();
  // Generous: a loaded machine may be slow to schedule the network's thread.
  for (int i = 0; i < 2000 && (log.lines().empty() || !net.IsInterstitialReady()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(log.lines().size(), 1u);
  // A default id belongs to no running thread, so this shows that a real one was recorded; the
  // next check shows that it was not the test's own.
  EXPECT_TRUE(log.allOnThread(std::thread::id{}) == false);
  EXPECT_FALSE(log.allOnThread(std::this_thread::get_id()));
  EXPECT_FALSE(world.LogContains("ads: interstitial loaded")) << "the network's thread never writes the log";
  // What the network's thread has to say is kept until the main thread steps a frame and writes
  // it.
  world.Step();
  EXPECT_TRUE(world.LogContains("ads: interstitial loaded"));

  net.ShowInterstitial();
  net.CloseFullScreen();  // the player's tap on the close button
  for (int i = 0; i < 2000 && log.lines().size() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  // Searched as part of the line, because the text before the name depends on the thread that
  // raised the event.
  EXPECT_NE(lines[1].find("interstitial opened"), std::string::npos);
  EXPECT_NE(lines[2].find("interstitial closed"), std::string::npos);
}

TEST(AdSdk, TheAppKeyComesFromTheEnvironmentThenTheSettingsThenTheScene) {
  test::TestWorld world;
  // The machine running the tests may have either one set, so both are removed first. The sources
  // are then added from weakest to strongest, each time leaving the weaker ones in place to be
  // overruled.
  unsetenv("CITYDASH_AD_APP_KEY");
  Settings::DeleteKey("AdAppKey");
  EXPECT_EQ(AdSdk::ResolveAppKey("scene"), "scene");
  Settings::SetString("AdAppKey", "from settings");
  EXPECT_EQ(AdSdk::ResolveAppKey("scene"), "from settings");
  setenv("CITYDASH_AD_APP_KEY", "from env", 1);
  EXPECT_EQ(AdSdk::ResolveAppKey("scene"), "from env");
  unsetenv("CITYDASH_AD_APP_KEY");
  Settings::DeleteKey("AdAppKey");
}

TEST(AdSdk, NetworkSettingsAreReadAndBadOnesAreReportedAndSkipped) {
  test::TestWorld world;
  Settings::SetString("AdNetwork", "offline");
  Settings::SetFloat("AdFillRate", 0.25f);
  // Text where a number is expected: only this setting is reported and left at its default, while
  // the two good ones beside it still apply.
  Settings::SetString("AdLatency", "soon");
  AdNetworkOptions o = AdSdk::OptionsFromSettings({});
  EXPECT_EQ(o.kind, AdNetworkOptions::Kind::Offline);
  EXPECT_EQ(o.fillRate, 0.25f);
  EXPECT_EQ(o.latency, AdNetworkOptions{}.latency);
  EXPECT_TRUE(world.LogContains("\"AdLatency\" must be a float of 0 to 60 seconds; kept the default"));
  // A number outside its range and an unknown network name count as bad too, giving a fill rate of
  // 1 and the simulated network.
  Settings::SetFloat("AdFillRate", 1.5f);
  Settings::SetString("AdNetwork", "real");
  o = AdSdk::OptionsFromSettings({});
  EXPECT_EQ(o.kind, AdNetworkOptions::Kind::Simulated);
  EXPECT_EQ(o.fillRate, 1.0f);
  for (const char* key : {"AdNetwork", "AdFillRate", "AdLatency"}) Settings::DeleteKey(key);
}

}  // namespace
}  // namespace cd
