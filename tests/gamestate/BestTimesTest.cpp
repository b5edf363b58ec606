// Best times in the settings store: what counts as a stored best, and that a
// game killed while saving one never loses the best it had.

#include "gamestate/BestTimes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "tests/gamestate/TempSettings.h"

namespace {

// A value that is not a usable time is no best: any real time replaces it.
TEST(BestTimes, AStoredValueThatIsNoTimeIsReplacedByAnyRace) {
  TempSettings folder;
  folder.Use();
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -4.0f};
  for (float value : bad) {
    cd::Settings::SetFloat(BestTimes::Key(2), value);
    EXPECT_FALSE(BestTimes::Of(2)) << value;
    EXPECT_TRUE(BestTimes::Offer(2, 40.0f)) << value;
    EXPECT_EQ(BestTimes::Of(2), 40.0f);
  }
  cd::Settings::SetString(BestTimes::Key(3), "fast");
  EXPECT_FALSE(BestTimes::Of(3));
  EXPECT_TRUE(BestTimes::Offer(3, 40.0f));
  // Nor is a broken clock's time a best.
  EXPECT_FALSE(BestTimes::Offer(4, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(BestTimes::Offer(4, 0.0f));
  EXPECT_FALSE(BestTimes::Of(4));
}

TEST(BestTimes, ForgetClearsEveryLevelAndTheClearingIsSaved) {
  TempSettings folder;
  folder.Use();
  for (int level = 1; level <= 3; ++level) BestTimes::Offer(level, 10.0f * level);
  ASSERT_TRUE(cd::Settings::Save());
  BestTimes::Forget(3);
  ASSERT_TRUE(cd::Settings::Save());
  folder.Use();
  for (int level = 1; level <= 3; ++level) EXPECT_FALSE(BestTimes::Of(level)) << level;
  EXPECT_EQ(BestTimes::Line(BestTimes::Of(1)), "");
}

// A child sets ever better times and saves each one until it is killed at a
// random moment; the restarted game reads a time the child set, never none.
TEST(BestTimes, AGameKilledWhileSavingKeepsABestItHad) {
  TempSettings folder;
  cd::Log::SetEchoToStderr(false);
  for (int round = 0; round < 12; ++round) {
    folder.Use();
    BestTimes::Forget(1);
    ASSERT_TRUE(BestTimes::Offer(1, 100.0f));
    ASSERT_TRUE(cd::Settings::Save());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (float t = 99.0f; t > 1.0f; t -= 0.001f) {
        BestTimes::Offer(1, t);
        cd::Settings::Save();
      }
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(200 + round * 700));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    folder.Use();
    std::optional<float> best = BestTimes::Of(1);
    ASSERT_TRUE(best) << "round " << round;
    EXPECT_LE(*best, 100.0f);
    EXPECT_GT(*best, 1.0f);
  }
  cd::Log::SetEchoToStderr(true);
}

}  // namespace
