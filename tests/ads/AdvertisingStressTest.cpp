#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ads/AdEvent.h"
#include "ads/Advertising.h"
#include "platform/adsdk/AdSdk.h"
#include "tests/ads/FakeAdNetwork.h"
#include "tests/support/TestWorld.h"

namespace Modules::Advertising {
namespace {

// Four network threads raise a million events each while the main thread
// dispatches. Two threads alternate a pair of events, so their order shows;
// the other two raise one kind each. Every event is seen by a public event,
// so none may be missing or doubled. Built for the thread sanitizer too
// (scripts/test runs it there).
TEST(AdvertisingStress, FourThreadsOfEventsAreNeitherLostNorDoubledNorReordered) {
  constexpr long kPerThread = 1'000'000;
  cd::test::TestWorld world;
  auto fake = std::make_unique<cd::test::FakeAdNetwork>();
  cd::test::FakeAdNetwork* net = fake.get();
  cd::AdSdk::Install(std::move(fake));
  auto* ads = world.Create("Ads")->AddComponent<Advertising>();
  world.Step();

  long available = 0, availabilityOutOfOrder = 0;
  long interstitials = 0, interstitialsOutOfOrder = 0;
  long rewards = 0, banners = 0;
  ads->RewardedVideoAvailabilityChanged.Subscribe([&](bool v) {
    if (v != (available % 2 == 0)) ++availabilityOutOfOrder;
    ++available;
  });
  auto interstitial = [&](bool opened) {
    if (opened != (interstitials % 2 == 0)) ++interstitialsOutOfOrder;
    ++interstitials;
  };
  ads->InterstitialAdOpened.Subscribe([&] { interstitial(true); });
  ads->InterstitialAdClosed.Subscribe([&] { interstitial(false); });
  ads->RewardedVideoAdReward.Subscribe([&] { ++rewards; });
  ads->BannerPresented.Subscribe([&] { ++banners; });

  std::atomic<int> running{4};
  auto raise = [&](auto raiseOne) {
    return std::thread([&running, raiseOne] {
      for (long i = 0; i < kPerThread; ++i) raiseOne(i);
      running.fetch_sub(1);
    });
  };
  std::thread threads[] = {
      raise([net](long i) { net->rewardedVideoAvailabilityChanged.Raise(i % 2 == 0); }),
      raise([net](long i) { i % 2 == 0 ? net->interstitialOpened.Raise() : net->interstitialClosed.Raise(); }),
      raise([net](long) { net->rewardedVideoRewarded.Raise({}); }),
      raise([net](long) { net->bannerScreenPresented.Raise(); }),
  };

  // The per-frame step, called as fast as it goes; once the threads are done,
  // a step that handles nothing means the queue is empty.
  long handled = 0;
  for (;;) {
    bool allRaised = running.load() == 0;
    ads->Update();
    long total = available + interstitials + rewards + banners;
    ASSERT_LE(total - handled, 1) << "more than one event in one step";
    if (total == handled && allRaised) break;
    handled = total;
  }
  for (auto& t : threads) t.join();

  EXPECT_EQ(available, kPerThread);
  EXPECT_EQ(interstitials, kPerThread);
  EXPECT_EQ(rewards, kPerThread);
  EXPECT_EQ(banners, kPerThread);
  EXPECT_EQ(availabilityOutOfOrder, 0);
  EXPECT_EQ(interstitialsOutOfOrder, 0);
}

// Handlers come and go from another thread while the main thread raises: a
// raise sees each handler whole or not at all.
TEST(AdvertisingStress, ThreadedSubscriptionsToAPublicEventAreSafe) {
  AdEvent<int> event;
  std::atomic<long> calls{0};
  std::atomic<bool> done{false};
  std::thread churn([&] {
    for (int i = 0; i < 20'000; ++i) {
      auto token = event.Subscribe([&calls](int v) { calls.fetch_add(v); });
      event.Unsubscribe(token);
    }
    done = true;
  });
  long raised = 0;
  auto stay = event.Subscribe([&calls](int v) { calls.fetch_add(v); });
  while (!done) {
    event.Raise(1);
    ++raised;
  }
  churn.join();
  event.Unsubscribe(stay);
  EXPECT_GE(calls.load(), raised) << "the handler that stayed heard every raise";
  event.Raise(1);
  EXPECT_FALSE(event.hasSubscribers());
}

}  // namespace
}  // namespace Modules::Advertising
