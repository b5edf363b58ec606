/*
 * Checks how the ads module turns raw network events and show requests into public events, ad
 * requests and reward pay-outs. A test raises an event on the fake network, the module queues it,
 * and a later world step handles the oldest one, so the number of steps matters as much as the
 * order of raises. What comes out is read from the `seen` log and from the fake's counters. Time
 * moves only when a test moves it, which lets the interstitial timer be checked to the second. The
 * parameterised suites run the same steps over tables of cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "ads/AdButtons.h"
#include "ads/Advertising.h"
#include "ads/ValidateButton.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/core/Lifecycle.h"
#include "platform/ui/Button.h"
#include "tests/ads/FakeAdNetwork.h"
#include "tests/support/TestWorld.h"

namespace Modules::Advertising {
namespace {

using cd::test::FakeAdNetwork;
using std::chrono::system_clock;

// An ads object started on a fake network, with a clock the test moves and
// every public event written down as it is raised.
class AdvertisingTest : public ::testing::Test {
 protected:
  // The network and the clock go in before the ads object exists, because its first step
  // initialises the network and subscribes to it. Watching starts only after that step.
  void SetUp() override {
    auto fake = std::make_unique<FakeAdNetwork>();
    // The pointer is taken before the move: the SDK owns the fake from then on, and `net` only
    // borrows it.
    net = fake.get();
    cd::AdSdk::Install(std::move(fake));
    Advertising::SetClock([this] { return now; });
    ads = Spawn("Ads", "scene-key");
    world.Step();
    Watch(*ads);
  }

  // The key and timer are set before any step runs, so the component's start already finds them.
  // The caller has to step the world before the object is set up.
  Advertising* Spawn(const std::string& name, const std::string& key) {
    auto* a = world.Create(name)->AddComponent<Advertising>();
    a->_adNetworkAppKeyAndroid = key;
    a->_interstitialTimer = 30;
    return a;
  }

  void Watch(Advertising& a) {
    a.RewardedVideoAdReward.Subscribe([this] { seen.push_back("reward"); });
    a.InterstitialAdOpened.Subscribe([this] { seen.push_back("opened"); });
    a.InterstitialAdClosed.Subscribe([this] { seen.push_back("closed"); });
    a.BannerPresented.Subscribe([this] { seen.push_back("banner"); });
    a.RewardedVideoAvailabilityChanged.Subscribe([this](bool v) { seen.push_back(v ? "available" : "unavailable"); });
  }

  // Sets the clock to a moment counted from `start`, not from the previous call: At(31) then
  // At(40) are 9 s apart. The cast turns fractions such as 0.5 s into whole clock ticks.
  void At(double seconds) {
    now = start + std::chrono::duration_cast<system_clock::duration>(std::chrono::duration<double>(seconds));
  }

  cd::test::TestWorld world;
  FakeAdNetwork* net = nullptr;
  // Fifty years of 365 days past the clock's epoch, so `start` is far from a default-constructed
  // time point.
  system_clock::time_point start = system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
  system_clock::time_point now = start;
  Advertising* ads = nullptr;
  // One log for all the watched events, so their order relative to each other can be compared too.
  std::vector<std::string> seen;
};

TEST_F(AdvertisingTest, StartSetsTheNetworkUpAndSubscribesEightHandlers) {
  EXPECT_EQ(Advertising::Instance().get(), ads);
  ASSERT_EQ(net->appKeys.size(), 1u);
  EXPECT_EQ(net->appKeys[0], "scene-key");
  EXPECT_EQ(net->inits[0],
            (std::vector<cd::AdUnit>{cd::AdUnit::RewardedVideo, cd::AdUnit::Interstitial, cd::AdUnit::Banner}));
  EXPECT_EQ(net->debugSwitches, std::vector<bool>{false});
  EXPECT_EQ(net->handlerCount(), 8u);
  // Living in the persistent scene is what keeps the object, its queue and its timer across level
  // loads.
  EXPECT_EQ(ads->gameObject()->scene(), &world.engine().scenes().persistent());
}

TEST_F(AdvertisingTest, OneEventIsHandledPerFrameInTheOrderRaised) {
  world.Step(3);
  EXPECT_TRUE(seen.empty()) << "nothing queued, nothing happens";

  net->rewardedVideoAvailabilityChanged.Raise(true);
  net->rewardedVideoRewarded.Raise({});
  net->interstitialOpened.Raise();
  net->interstitialClosed.Raise();
  net->rewardedVideoAvailabilityChanged.Raise(false);
  const std::vector<std::string> order{"available", "reward", "opened", "closed", "unavailable"};
  for (std::size_t frame = 1; frame <= order.size(); ++frame) {
    world.Step();
    // Comparing the whole prefix catches an event that is late, early or out of order: after frame
    // 2 the log must be exactly "available", "reward".
    EXPECT_EQ(seen, std::vector<std::string>(order.begin(), order.begin() + static_cast<long>(frame)));
  }

  // Opened and ended change nothing but each use up a frame.
  seen.clear();
  net->rewardedVideoOpened.Raise();
  net->rewardedVideoEnded.Raise();
  net->bannerScreenPresented.Raise();
  world.Step(2);
  EXPECT_TRUE(seen.empty());
  world.Step();
  EXPECT_EQ(seen, std::vector<std::string>{"banner"});
}

// The event has left the queue by the time its handlers run, so a handler that throws costs the
// rest of that frame but does not bring the event back.
TEST_F(AdvertisingTest, AThrowingHandlerEndsTheFrameAndItsValueIsNotHandledAgain) {
  int opened = 0;
  ads->InterstitialAdOpened.Subscribe([&] {
    ++opened;
    throw std::runtime_error("handler broke");
  });
  net->interstitialOpened.Raise();
  net->interstitialClosed.Raise();
  world.Step();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(world.LogContains("handler broke"));
  // The fixture's own handler subscribed first, so "opened" is logged before the later handler
  // throws.
  EXPECT_EQ(seen, std::vector<std::string>{"opened"}) << "the close waits for the next frame";
  // The first of these steps handles the close; the second shows that the failed open does not
  // return.
  world.Step(2);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"opened", "closed"}));
}

// Each step of a script, then what the rewarded video's callbacks did.
struct RewardCase {
  const char* name;
  std::vector<std::string> script;  // "show A", "show B", "show empty", "reward", "close", "frame", "gone"
  std::vector<std::string> paid;
  // Counts requests that reached the network, not calls made: a show refused because no video is
  // available adds nothing.
  int showRequests;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardedVideoTest : public AdvertisingTest, public ::testing::WithParamInterface<RewardCase> {};

// Runs the script step by step. "reward" and "close" only queue events; they are handled by a
// "frame" step or by the steps after the loop.
TEST_P(RewardedVideoTest, PaysOnlyWhenTheRewardCameBeforeTheClose) {
  const RewardCase& c = GetParam();
  std::vector<std::string> paid;
  net->rewardedAvailable = true;
  for (const std::string& step : c.script) {
    if (step == "show A") ads->ShowRewardedVideo([&] { paid.push_back("A"); });
    if (step == "show B") ads->ShowRewardedVideo([&] { paid.push_back("B"); });
    if (step == "show empty") ads->ShowRewardedVideo(Advertising::Callback{});
    if (step == "gone") net->rewardedAvailable = false;
    if (step == "reward") net->rewardedVideoRewarded.Raise({"placement", "coins", 5});
    if (step == "close") net->rewardedVideoClosed.Raise();
    if (step == "frame") world.Step();
  }
  // At most two events are still queued when any of the scripts ends, so four steps drain the
  // queue with some to spare.
  world.Step(4);
  EXPECT_EQ(paid, c.paid);
  EXPECT_EQ(net->rewardedShows, c.showRequests);
  // An exception in a callback is logged by the engine rather than reaching the test, so the paid
  // list alone would not reveal it.
  for (cd::LogType t : world.logTypes()) EXPECT_NE(t, cd::LogType::Exception) << "a callback failed";
}

// A close uses up the waiting callback even when nothing was earned, so in CloseWithoutReward the
// later reward and close pay nothing. In EarlierVideoDroppedWhenNoneAvailable, A's reward is
// already handled, yet the refused show of B discards A's callback, and the close has nothing to
// pay. The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedVideoTest,
    ::testing::Values(RewardCase{"RewardThenClose", {"show A", "reward", "close"}, {"A"}, 1},
                      RewardCase{"CloseWithoutReward", {"show A", "close", "frame", "reward", "close"}, {}, 1},
                      RewardCase{"CloseBeforeReward", {"show A", "close", "reward"}, {}, 1},
                      RewardCase{"SecondShowReplacesTheFirst", {"show A", "show B", "reward", "close"}, {"B"}, 2},
                      RewardCase{"EarlierVideoDroppedWhenNoneAvailable",
                                 {"show A", "reward", "frame", "gone", "show B", "close"},
                                 {},
                                 1},
                      RewardCase{"EmptyCallbackIsShownAndPaysNothing", {"show empty", "reward", "close"}, {}, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdvertisingTest, PayOutHappensInTheFrameTheCloseIsHandled) {
  int paid = 0;
  net->rewardedAvailable = true;
  ads->ShowRewardedVideo([&] { ++paid; });
  net->rewardedVideoRewarded.Raise({});
  net->rewardedVideoClosed.Raise();
  // The first step handles the reward, which only marks it as earned; the second handles the
  // close, which pays.
  world.Step();
  EXPECT_EQ(seen, std::vector<std::string>{"reward"});
  EXPECT_EQ(paid, 0) << "nothing is paid in the reward's frame";
  world.Step();
  EXPECT_EQ(paid, 1);
  world.Step(3);
  EXPECT_EQ(paid, 1);
}

// The fake has no video available by default, so the request stops at the log message.
TEST_F(AdvertisingTest, NoVideoAvailableLogsOnceAndAsksForNothing) {
  ads->ShowRewardedVideo([] {});
  EXPECT_EQ(world.CountLog("Rewarded video not available"), 1);
  EXPECT_EQ(net->rewardedShows, 0);
}

TEST_F(AdvertisingTest, ACallbackListPaysItsEntriesInOrderSkippingEmptyOnes) {
  std::vector<int> paid;
  auto list = std::make_shared<CallbackList>(
      CallbackList{[&] { paid.push_back(1); }, Advertising::Callback{}, [&] { paid.push_back(3); }});
  net->rewardedAvailable = true;
  // The list is passed as a shared pointer and read at pay-out, not copied at the show.
  ads->ShowRewardedVideo(list);
  // The caller's own list: an entry added before the close counts.
  list->Add([&] { paid.push_back(4); });
  net->rewardedVideoRewarded.Raise({});
  net->rewardedVideoClosed.Raise();
  world.Step(2);
  EXPECT_EQ(paid, (std::vector<int>{1, 3, 4}));
}

// The first entry adds to the list it is being paid from. The pay-out notices the change after
// that entry, logs an error and does not go on to the second, so only 1 is paid.
TEST_F(AdvertisingTest, AChangedListStopsThePayOutWithAnError) {
  std::vector<int> paid;
  auto list = std::make_shared<CallbackList>();
  list->Add([&] {
    paid.push_back(1);
    list->Add([] {});
  });
  list->Add([&] { paid.push_back(2); });
  net->rewardedAvailable = true;
  ads->ShowRewardedVideo(list);
  net->rewardedVideoRewarded.Raise({});
  net->rewardedVideoClosed.Raise();
  world.Step(2);
  EXPECT_EQ(paid, std::vector<int>{1});
  EXPECT_TRUE(world.LogContains("rewarded video callbacks changed while they were paid out"));
  list->Clear();  // the entries refer to the list itself
}

// A pay-out that throws leaves both the callbacks and the earned flag in place. The next close
// needs no new show or reward, and it starts again from the first entry, which is why 1 appears
// twice in the final list.
TEST_F(AdvertisingTest, AFailingCallbackStopsThePayOutAndKeepsItForTheNextClose) {
  std::vector<int> paid;
  bool fail = true;
  auto list = std::make_shared<CallbackList>(CallbackList{[&] {
                                                            paid.push_back(1);
                                                            if (fail) throw std::runtime_error("reward broke");
                                                          },
                                                          [&] { paid.push_back(2); }});
  net->rewardedAvailable = true;
  ads->ShowRewardedVideo(list);
  net->rewardedVideoRewarded.Raise({});
  net->rewardedVideoClosed.Raise();
  world.Step(2);
  EXPECT_EQ(paid, std::vector<int>{1});
  EXPECT_TRUE(world.LogContains("reward broke"));

  fail = false;
  net->rewardedVideoClosed.Raise();
  world.Step();
  EXPECT_EQ(paid, (std::vector<int>{1, 1, 2})) << "callbacks and earned flag stayed until the next close";
}

// When ShowInterstitial is called, whether an ad is ready, and what it does.
struct TimerCall {
  // Seconds since `start`, not since the previous call.
  double at;
  bool ready;
  char expect;  // 's' show, 'l' load
};
struct TimerCase {
  const char* name;
  // Seconds that must pass between permitted shows; zero or less permits every one.
  int timer;
  std::vector<TimerCall> calls;
};

void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class InterstitialTimerTest : public AdvertisingTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(InterstitialTimerTest, ShowsOnlyWhenReadyAndPermitted) {
  const TimerCase& c = GetParam();
  ads->SetInterstitialTimer(c.timer);
  for (const TimerCall& call : c.calls) {
    At(call.at);
    net->interstitialReady = call.ready;
    // Snapshots taken before the call, so each row is judged by what it added and not by the
    // running totals.
    int shows = net->interstitialShows, loads = net->interstitialLoads;
    ads->ShowInterstitial();
    char did = net->interstitialShows > shows ? 's' : (net->interstitialLoads > loads ? 'l' : '-');
    EXPECT_EQ(did, call.expect) << "at " << call.at << " s";
    // Every call asks the network for exactly one thing, a show or a load, never both and never
    // neither.
    EXPECT_EQ(net->interstitialShows - shows + net->interstitialLoads - loads, 1);
  }
}

// The limit is inclusive. After the show at 31 s, 60 s is 29 s later and only loads, while 61 s is
// exactly 30 s later and shows. A call that only loads leaves the timer alone: in ThirtySeconds
// the load at 10 s does not delay the show at 31 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialTimerTest,
    ::testing::Values(
        TimerCase{"ThirtySeconds", 30, {{10, true, 'l'}, {31, true, 's'}, {36, true, 'l'}}},
        TimerCase{"ZeroShowsEveryTime", 0, {{0, true, 's'}, {0, true, 's'}, {0.5, true, 's'}}},
        TimerCase{"NegativeIsKeptAndShowsEveryTime", -5, {{0, true, 's'}, {0, true, 's'}}},
        TimerCase{"NotReadyOnlyLoadsAndLeavesThePermission", 30, {{31, false, 'l'}, {32, false, 'l'}, {33, true, 's'}}},
        // The network's show may fail and leave the ad ready: the timer has restarted all the same.
        TimerCase{"APermittedShowRestartsTheTimer",
                  30,
                  {{31, true, 's'}, {40, true, 'l'}, {60, true, 'l'}, {61, true, 's'}}}),
    [](const auto& p) { return std::string(p.param.name); });

// The duplicate still initialises the network with its own key before it goes, so two keys are
// recorded. The first object stays the instance and keeps its eight handlers.
TEST_F(AdvertisingTest, ASecondAdsObjectSetsUpAgainAndGoesAtTheEndOfItsFrame) {
  Advertising* second = Spawn("Ads again", "second-key");
  cd::Ref<Advertising> secondRef(second);
  world.Step();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(Advertising::Instance().get(), ads);
  ASSERT_EQ(net->appKeys.size(), 2u);
  EXPECT_EQ(net->appKeys[1], "second-key");
  EXPECT_EQ(net->handlerCount(), 8u) << "its handlers went with it";
  net->interstitialOpened.Raise();
  world.Step(2);
  // Only the first object is watched, so this shows that removing the second left the first one's
  // subscriptions working.
  EXPECT_EQ(seen, std::vector<std::string>{"opened"});
}

// What the module carries across a level's load goes into a race
// recording's checkpoint and back into another run: the interstitial timer's
// phase and the network's events not yet handled. A rewarded video's pay-out
// is its caller's code, which no checkpoint holds, and a network that cannot
// tell its state gives none either.
TEST_F(AdvertisingTest, ACheckpointCarriesTheTimerAndTheWaitingEventsButNoPayOut) {
  // The fake's `state` is still empty here, so there is no network state to put in a checkpoint.
  EXPECT_FALSE(Advertising::Capture()) << "a network that keeps its state to itself";
  net->state = cd::AdNetworkState{};
  net->state->asked = true;
  At(31);
  net->interstitialReady = true;
  ads->ShowInterstitial();  // permitted: the timer restarts at 31 s
  ASSERT_EQ(net->interstitialShows, 1);
  At(40);
  net->interstitialOpened.Raise();
  net->bannerScreenPresented.Raise();
  std::optional<AdsCheckpoint> c = Advertising::Capture();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->network, *net->state);
  // The clock stands at 40 s and the show was at 31 s. The checkpoint stores elapsed time rather
  // than a moment, so it can be restored under a different clock reading.
  EXPECT_EQ(c->sinceInterstitial, 9.0);
  EXPECT_EQ(c->interstitialTimer, 30);
  // The queue is saved as event numbers in the order raised: the interstitial's opening is 7 and
  // the banner is 9.
  EXPECT_EQ(c->queued, (std::vector<std::int32_t>{7, 9}));

  // Another run, at another moment, with nothing waiting.
  world.Step(2);
  seen.clear();
  At(100);
  // Restored at 100 s with 9 s already elapsed, the last show counts as having been at 91 s, so
  // the next one is permitted from 121 s.
  Advertising::Restore(*c);
  ASSERT_EQ(net->restored.size(), 1u);
  EXPECT_EQ(net->restored[0], *net->state);
  world.Step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"opened", "banner"}));
  At(120);  // 29 s since the restored show
  ads->ShowInterstitial();
  EXPECT_EQ(net->interstitialShows, 1);
  At(121);
  ads->ShowInterstitial();
  EXPECT_EQ(net->interstitialShows, 2);

  net->rewardedAvailable = true;
  ads->ShowRewardedVideo([] {});
  // The callback waits from the show until its close is handled, and no checkpoint can be taken in
  // between.
  EXPECT_FALSE(Advertising::Capture()) << "a pay-out waits";
  net->rewardedVideoRewarded.Raise({});
  net->rewardedVideoClosed.Raise();
  world.Step(2);
  EXPECT_TRUE(Advertising::Capture()) << "paid out";
}

TEST_F(AdvertisingTest, PauseIsForwardedAndTearDownUnsubscribes) {
  world.engine().ApplicationPause(true);
  world.engine().ApplicationPause(false);
  EXPECT_EQ(net->pauses, (std::vector<bool>{true, false}));

  cd::Destroy(ads->gameObject());
  // Destruction takes effect during the step, so the handlers are counted only after it.
  world.Step();
  EXPECT_EQ(net->handlerCount(), 0u);
}

TEST_F(AdvertisingTest, BannerAndValidationPassThrough) {
  ads->LoadBanner(cd::BannerPosition::Bottom);
  // The caller chooses only the position; the module supplies the standard size.
  EXPECT_EQ(net->banners, (std::vector<std::pair<cd::BannerSize, cd::BannerPosition>>{
                              {cd::BannerSize::Standard, cd::BannerPosition::Bottom}}));
  // The button needs no ads object.
  world.Create("Validate")->AddComponent<ValidateButton>()->Validate();
  EXPECT_EQ(net->validations, 1);
}

// The level's own listener must run on each click whatever the ads do: once while an interstitial
// is merely loaded, and once after the ads object is gone, when the load count stays at 1.
TEST_F(AdvertisingTest, TheNextLevelButtonAsksForAnInterstitialAndStillLoadsTheLevel) {
  auto* next = world.Create("NextLevel")->AddComponent<cd::Button>();
  int loadsLevel = 0;
  auto* front = world.Create("AdButtons")->AddComponent<AdButtons>();
  front->interstitialButton = cd::Ref<cd::Button>(next);
  world.Step();
  next->AddListener([&] { ++loadsLevel; });

  next->Click();
  EXPECT_EQ(net->interstitialLoads, 1) << "not ready: it loads one";
  EXPECT_EQ(loadsLevel, 1);

  cd::Destroy(ads->gameObject());
  world.Step();
  next->Click();
  EXPECT_EQ(loadsLevel, 2) << "without an ads object the race goes on";
  EXPECT_EQ(net->interstitialLoads, 1);
}

TEST_F(AdvertisingTest, TheSettingsPanelsRewardedVideoLogsItsReward) {
  auto* front = world.Create("AdButtons")->AddComponent<AdButtons>();
  world.Step();
  net->rewardedAvailable = true;
  front->ShowRewardedVideo();
  net->rewardedVideoRewarded.Raise({});
  net->rewardedVideoClosed.Raise();
  // One step for the reward and one for the close, which is when the message is logged.
  world.Step(2);
  EXPECT_EQ(world.CountLog("ads: rewarded video paid out"), 1);
}

}  // namespace
}  // namespace Modules::Advertising
