// The debug widget's readouts and actions: frame rate, memory, log counts,
// version, the purchase notice, memory clean-up and the forced crash.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "debugpanel/CleanMemoryButton.h"
#include "debugpanel/DeveloperMode.h"
#include "debugpanel/FPSCounter.h"
#include "debugpanel/ForceCrashButton.h"
#include "debugpanel/LogNotification.h"
#include "debugpanel/ProjectVersion.h"
#include "debugpanel/PurchasesInfoController.h"
#include "debugpanel/UsedMemory.h"
#include "platform/core/Asset.h"
#include "platform/core/CrashReport.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "tests/debugpanel/DebugPanelWorld.h"
#include "tests/support/TempAssets.h"

namespace {

using cd::GameObject;

class ReadoutsTest : public cd::test::DebugPanelWorld {
 protected:
  // Each label gets an object of its own, so a test can read back what one component wrote without
  // another writing over it.
  cd::Text* Label(const char* name) { return world.Create(name)->AddComponent<cd::Text>(); }
};

// The rate is the number of buffered frames divided by the sum of their times. In the second case
// frame 4 shows 4 / (0.02 + 3 x 0.01) = 80, and by frame 7 the buffer of 5 has dropped the 0.02,
// which gives 5 / 0.05 = 100. Between rewrites the label keeps its old text even though the buffer
// goes on filling.
TEST_F(ReadoutsTest, FrameRateIsAveragedOverRecentFramesAndRewrittenEveryFewFrames) {
  struct Case {
    const char* what;
    int buffer, every;
    std::vector<float> frames;      // unscaled frame times, one per step
    std::vector<std::string> seen;  // the readout after each step
  } cases[] = {
      {"defaults at 20 ms", 5, 3, {0.02f, 0.02f, 0.02f, 0.02f}, {"FPS: 50", "FPS: 50", "FPS: 50", "FPS: 50"}},
      {"rewritten in frames 1, 4, 7",
       5,
       3,
       {0.02f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f},
       {"FPS: 50", "FPS: 50", "FPS: 50", "FPS: 80", "FPS: 80", "FPS: 80", "FPS: 100"}},
      {"one frame, every frame", 1, 1, {0.02f, 0.04f, 0.01f}, {"FPS: 50", "FPS: 25", "FPS: 100"}},
      {"averaged, every frame", 5, 1, {0.02f, 0.04f}, {"FPS: 50", "FPS: 33"}},
  };
  for (const Case& c : cases) {
    // A new counter for each case starts with an empty buffer and rewrites its label in its first
    // frame.
    auto* fps = world.Create("Fps")->AddComponent<DebugPanel::FPSCounter>();
    fps->framesBufferShort = c.buffer;
    fps->updateEvery = c.every;
    fps->counter = cd::Ref<cd::Text>(Label("FpsLabel"));
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      world.Step(1, c.frames[i]);
      EXPECT_EQ(fps->counter->text(), c.seen[i]) << c.what << ", frame " << i + 1;
    }
    // The counter stays in the world, so it is switched off to keep it from running on through the
    // next case's steps.
    fps->setEnabled(false);
  }
}

TEST_F(ReadoutsTest, AChangedFrameBufferKeepsTheNewestFrames) {
  auto* fps = world.Create("Fps")->AddComponent<DebugPanel::FPSCounter>();
  fps->framesBufferShort = 3;
  fps->updateEvery = 1;
  fps->counter = cd::Ref<cd::Text>(Label("FpsLabel"));
  // The 0.04 has already left the buffer of 3 by the last step, hence 3 / 0.03 = 100.
  for (float dt : {0.04f, 0.01f, 0.01f, 0.01f}) world.Step(1, dt);
  EXPECT_EQ(fps->counter->text(), "FPS: 100");
  fps->framesBufferShort = 2;
  world.Step(1, 0.03f);
  EXPECT_EQ(fps->counter->text(), "FPS: 50") << "the newest 0.01 and 0.03";
  // Growing the buffer only makes room. Three frames are known, 3 / 0.06 = 50; had an older 0.01
  // come back, the readout would be 4 / 0.07, or 57.
  fps->framesBufferShort = 4;
  world.Step(1, 0.02f);
  EXPECT_EQ(fps->counter->text(), "FPS: 50") << "0.01, 0.03 and 0.02: none of the older frames comes back";
  // With a size of 0 there is nothing to divide, and the value's place in the text stays empty
  // while the rest of the format is still written.
  fps->framesBufferShort = 0;
  world.Step(1, 0.02f);
  EXPECT_EQ(fps->counter->text(), "FPS: ") << "no frames, no rate";
}

// A half rounds up, and whatever would round to 0 becomes an empty string, as do infinity and NaN,
// so a readout never shows a zero rate or a value that is no number.
TEST_F(ReadoutsTest, FrameRateNumbersRoundToWholesAndNearZeroIsEmpty) {
  struct Case {
    float value;
    const char* shown;
  } cases[] = {{0.49f, ""},
               {0.5f, "1"},
               {49.5f, "50"},
               {49.49f, "49"},
               {0.0f, ""},
               {std::numeric_limits<float>::infinity(), ""},
               {std::numeric_limits<float>::quiet_NaN(), ""}};
  for (const Case& c : cases) EXPECT_EQ(DebugPanel::FPSCounter::WholeNumber(c.value), c.shown) << c.value;

  auto* fps = world.Create("Fps")->AddComponent<DebugPanel::FPSCounter>();
  fps->counter = cd::Ref<cd::Text>(Label("FpsLabel"));
  // The format names the value twice, so both places have to be filled, not just the first.
  fps->formattedString = "{value} fps ({value})";
  world.Step(1, 4.0f);  // a quarter frame a second rounds to nothing
  EXPECT_EQ(fps->counter->text(), " fps ()");
}

// Bytes are divided by 1,048,576 and the fraction is cut off, not rounded: 2,097,151 is one byte
// short of 2 MiB and still shows 1. The cases share one label and depend on their order, because
// an amount below 1 MiB leaves the text of the case before it.
TEST_F(ReadoutsTest, MemoryIsShownInWholeMebibytesFromOneOnward) {
  auto* memory = world.Create("Memory")->AddComponent<DebugPanel::UsedMemory>();
  memory->_currentUsedMemory = cd::Ref<cd::Text>(Label("MemoryLabel"));
  memory->_currentUsedMemory->setText("before");
  struct Case {
    std::uint64_t bytes;
    const char* shown;
  } cases[] = {{1'048'575, "before"},
               {1'048'576, "<color=#FFFFFF>1</color>MB"},
               {2'097'151, "<color=#FFFFFF>1</color>MB"},
               {1'000, "<color=#FFFFFF>1</color>MB"},  // below 1 MiB the last text stays
               {5ull << 30, "<color=#FFFFFF>5120</color>MB"}};
  for (const Case& c : cases) {
    memory->Show(c.bytes);
    EXPECT_EQ(memory->_currentUsedMemory->text(), c.shown) << c.bytes;
  }
  world.Step();
  EXPECT_NE(memory->_currentUsedMemory->text().find("</color>MB"), std::string::npos)
      << "this process holds over 1 MiB";
}

TEST_F(ReadoutsTest, LogCountsWarningsAndErrorsSinceEnabled) {
  GameObject* go = world.Create("Log");
  // The labels are assigned while the object is inactive, so they are in place when enabling it
  // starts the count.
  go->SetActive(false);
  auto* counts = go->AddComponent<DebugPanel::LogNotification>();
  counts->_warning = cd::Ref<cd::Text>(Label("Warnings"));
  counts->_error = cd::Ref<cd::Text>(Label("Errors"));
  go->SetActive(true);
  cd::Log::Warning("w");
  cd::Log::Error("e1");
  cd::Log::Error("e2");
  cd::Log::Exception("boom", "Obj/Comp.Update");
  EXPECT_EQ(counts->_warning->text(), "1");
  // Exceptions count as errors: e1, e2 and boom make 3, and the assert below makes 4.
  EXPECT_EQ(counts->_error->text(), "3");
  cd::Log::Assert("a");
  EXPECT_EQ(counts->_error->text(), "4");

  counts->_warning->setText("x");
  cd::Log::Info("plain");
  EXPECT_EQ(counts->_warning->text(), "1") << "a plain message rewrites the same counts";
  EXPECT_EQ(counts->_error->text(), "4");

  go->SetActive(false);
  cd::Log::Error("unheard");
  // Enabling sets the counts back to zero but writes no label; only the next message does, and
  // then it writes both, which is why the error label drops from 4 to 0 on a warning.
  go->SetActive(true);
  EXPECT_EQ(counts->_error->text(), "4") << "the labels keep the old counts until the next message";
  cd::Log::Warning("w");
  EXPECT_EQ(counts->_warning->text(), "1");
  EXPECT_EQ(counts->_error->text(), "0");
}

// The component listens to the log, so a complaint about its own missing labels would call it
// again, and so on without end. One entry after the step means that only the test's message was
// logged.
TEST_F(ReadoutsTest, LogCountsWithoutLabelsDoNotFeedBackIntoTheLog) {
  auto* counts = world.Create("Log")->AddComponent<DebugPanel::LogNotification>();
  cd::Log::Error("e");
  world.Step();
  EXPECT_EQ(world.logs().size(), 1u);
  counts->setEnabled(false);
}

TEST_F(ReadoutsTest, VersionAndPurchaseNotice) {
  cd::SystemInfo::SetVersion("1.2");
  auto* version = world.Create("Version")->AddComponent<DebugPanel::ProjectVersion>();
  version->_version = cd::Ref<cd::Text>(Label("VersionLabel"));
  world.Step();
  // The version is static and would outlive this test, so it is put back here. The label was
  // written during the step and still reads 1.2.
  cd::SystemInfo::SetVersion("");
  EXPECT_EQ(version->_version->text(), "Build:\n1.2");

  GameObject* go = world.Create("Purchases");
  go->SetActive(false);
  auto* notice = go->AddComponent<DebugPanel::PurchasesInfoController>();
  notice->Text = cd::Ref<cd::Text>(Label("Notice"));
  notice->FontSize = 18;
  // The notice is written on activation, without a step, so the label and font size have to be set
  // before this.
  go->SetActive(true);
  EXPECT_EQ(notice->Text->text(), DebugPanel::PurchasesInfoController::kNotice);
  EXPECT_EQ(notice->Text->text().find('\n'), std::string::npos);
  EXPECT_FLOAT_EQ(notice->Text->fontSize, 18.0f);
}

TEST(CleanMemoryButton, UnloadsAtTheEndOfTheFrameAndThenReleasesTheRest) {
  cd::test::TempAssets assets;
  assets.Write("materials/Spare.yaml", "color: \"#FF0000\"\n");
  cd::test::TestWorld own("Test", assets.dir());
  // A weak pointer watches the material without keeping it alive, so it expires as soon as the
  // cache lets go.
  std::weak_ptr<cd::Material> spare = cd::AssetCache::Load<cd::Material>("materials/Spare.yaml");
  ASSERT_FALSE(spare.expired()) << "the cache keeps it";
  auto* button = own.Create("Clean")->AddComponent<DebugPanel::CleanMemoryButton>();
  button->CleanMemory();
  button->CleanMemory();  // a second run alongside the first
  EXPECT_FALSE(spare.expired()) << "unloading waits for the end of the frame";
  own.Step();
  EXPECT_TRUE(spare.expired());
  // One more frame lets both runs get through what follows the unloading; neither may log
  // anything.
  own.Step();
  EXPECT_TRUE(own.logs().empty());
}

class ForceCrashTest : public ReadoutsTest {};

TEST_F(ForceCrashTest, AsksFirstForgetsTheQuestionAfterAWhileAndDoesNothingOutOfDeveloperMode) {
  DeveloperMode::Set(true);
  GameObject* go = world.Create("Crash");
  auto* crash = go->AddComponent<DebugPanel::ForceCrashButton>();
  crash->caption = cd::Ref<cd::Text>(Label("Caption"));
  world.Step();
  crash->OnClick();
  EXPECT_TRUE(crash->Asking());
  EXPECT_EQ(crash->caption->text(), "crash? again");
  // The question stands in real time, also while the game is paused.
  cd::Time::setTimeScale(0);
  world.StepSeconds(DebugPanel::ForceCrashButton::kConfirmSeconds + 0.1f);
  EXPECT_FALSE(crash->Asking());
  EXPECT_EQ(crash->caption->text(), "crash");
  // The time scale is static too, and a value of 0 left behind would stop scaled time for whatever
  // runs next.
  cd::Time::setTimeScale(1);

  DeveloperMode::Set(false);
  crash->OnClick();
  crash->OnClick();  // still here
  EXPECT_FALSE(crash->Asking());
  // Each refused click logs one message, and neither of them starts the question.
  ASSERT_EQ(world.logs().size(), 2u);
  EXPECT_NE(world.logs()[0].find("developer mode only"), std::string::npos) << world.logs()[0];
}

TEST_F(ForceCrashTest, EndsTheProcessAbnormallyAndLeavesAReportTheNextStartMentions) {
  // In this style the child process runs the test again from its beginning, fixture constructor
  // included, and that constructor empties the folder. The parent must therefore keep nothing
  // there beforehand. The abort skips the child's fixture destructor, so the report is still there
  // for the parent to read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path report = folder / cd::CrashReport::kFileName;
  // The block runs in the child alone: developer mode, the crash handler and the button do not
  // exist in the parent, which sees only the signal, the error output and the files.
  EXPECT_EXIT(
      {
        cd::CrashReport::Install(folder.string());
        cd::Log::Info("loading level 3");
        DeveloperMode::Set(true);
        auto* crash = world.Create("Crash")->AddComponent<DebugPanel::ForceCrashButton>();
        crash->OnClick();  // asks
        crash->OnClick();
      },
      testing::KilledBySignal(SIGABRT), "forced crash: the debug panel's crash button");
  // An assertion rather than an expectation, as all that follows reads this file.
  ASSERT_TRUE(std::filesystem::exists(report));
  std::stringstream text;
  text << std::ifstream(report).rdbuf();
  for (const std::string& part :
       {std::string("reason: forced crash: the debug panel's crash button"), std::string("\ntime: 20"),
        std::string("\nversion: ") + cd::SystemInfo::Version(), std::string("  log: loading level 3\n"),
        std::string("  error: forced crash: the debug panel's crash button\n"), std::string("\nbacktrace:\n")}) {
    EXPECT_NE(text.str().find(part), std::string::npos) << part << "\nin:\n" << text.str();
  }
  // The heading takes up 10 of these characters, so at least 31 more have to follow it.
  EXPECT_GT(text.str().size() - text.str().find("backtrace:"), 40u) << "some frames";

  // Taking the report also retires it: the file goes from its first name, one with the seen name
  // is there instead, and a second call finds nothing to mention.
  std::string mention = cd::CrashReport::TakePrevious(folder.string());
  EXPECT_NE(mention.find("the previous run crashed"), std::string::npos);
  EXPECT_EQ(mention.find('\n'), std::string::npos) << "one line";
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_TRUE(std::filesystem::exists(folder / cd::CrashReport::kSeenFileName));
  EXPECT_EQ(cd::CrashReport::TakePrevious(folder.string()), "") << "mentioned once";
}

}  // namespace
