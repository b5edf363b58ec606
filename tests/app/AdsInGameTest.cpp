// The ads object of the boot scene as the level scenes reach it: the result
// panel's next-level button and the settings panel's ad buttons.

#include <gtest/gtest.h>

#include <cstdlib>

#include "ads/Advertising.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Trace.h"
#include "platform/ui/Button.h"
#include "tests/support/TestWorld.h"

namespace {

using Modules::Advertising::Advertising;

class AdsInGame : public ::testing::Test {
 protected:
  // The key and the network's options are set before Boot loads, so the scene's objects find them
  // from their first frame. A failed assertion here makes gtest skip the test body.
  void SetUp() override {
    setenv("CITYDASH_AD_APP_KEY", "k-9f3e-never-shown", 1);
    cd::Trace::CaptureInMemory();
    cd::AdNetworkOptions o;
    o.latency = 0;
    cd::AdSdk::Configure(o);
    world.engine().scenes().LoadBuildList();
    world.engine().scenes().LoadNow("Boot");
    world.Step(3);  // the preloader's load of the first level
    ASSERT_EQ(cd::Scenes::ActiveName(), "SimpleSceneGD");
  }
  // The environment belongs to the whole process, so the key is removed before another test runs.
  void TearDown() override { unsetenv("CITYDASH_AD_APP_KEY"); }

  // Searches the active scene's full object list; if a name occurs twice, the last one is clicked.
  // The assertion returns from this helper only, not from the test that called it.
  void Click(const char* name) {
    cd::GameObject* go = nullptr;
    cd::Scene* scene = cd::Scenes::Active();
    for (const auto& o : scene->objects()) {
      if (o->name() == name) go = o.get();
    }
    ASSERT_NE(go, nullptr) << name;
    go->GetComponent<cd::Button>()->Click();
  }

  cd::test::TestWorld world{"Empty", cd::test::TestWorld::AssetsDir()};
};

TEST_F(AdsInGame, TheNextLevelButtonShowsAnInterstitialOnceTheTimerAllowsAndLoadsTheLevelAnyway) {
  ASSERT_TRUE(Advertising::Instance());
  // Objects in the persistent scene are not part of the level, which is why the next level's load
  // leaves this one alive.
  EXPECT_EQ(Advertising::Instance()->gameObject()->scene(), &world.engine().scenes().persistent());
  Click("NextLevel");
  world.Step(2);
  EXPECT_FALSE(cd::AdSdk::FullScreenAdShowing()) << "not ready at the first click: it loads one";
  EXPECT_EQ(cd::Scenes::ActiveName(), "SimpleSceneGD");

  // The first click left an interstitial loaded; with the timer at zero nothing holds back the
  // second.
  Advertising::Instance()->SetInterstitialTimer(0);
  Click("NextLevel");
  world.Step(2);
  EXPECT_TRUE(cd::AdSdk::FullScreenAdShowing());
  EXPECT_TRUE(Advertising::Instance()) << "the ads object outlived the scene load";
}

TEST_F(AdsInGame, TheSettingsPanelChecksTheNetworkWithoutShowingTheKey) {
  Click("CheckAds");
  Click("AdVideo");
  world.Step(400);
  EXPECT_TRUE(world.LogContains("ads: integration check: app key set"));
  EXPECT_TRUE(world.LogContains("ads: integration check: passed"));
  EXPECT_EQ(world.CountLog("ads: rewarded video paid out"), 1);
  // The log and the trace are separate records, so both are searched for the tail of the key set
  // in SetUp.
  for (const std::string& line : world.logs()) EXPECT_EQ(line.find("never-shown"), std::string::npos) << line;
  for (const std::string& line : cd::Trace::Lines()) EXPECT_EQ(line.find("never-shown"), std::string::npos) << line;
}

}  // namespace
