/*
 * Feeds frame times in seconds and checks the summary, which is in milliseconds.
 */
#include <gtest/gtest.h>

#include "platform/render/FrameStats.h"

namespace cd {
namespace {

TEST(FrameStats, MedianAndNinetyNinthPercentileByNearestRank) {
  FrameStats stats(100);
  for (int i = 100; i >= 1; --i) stats.Add(i / 1000.0);  // out of order on purpose
  FrameStats::Summary s = stats.Summarize();
  EXPECT_EQ(s.frames, 100u);
  // By nearest rank the median of 1 to 100 ms is the 50th sample, not the 50.5 between two.
  EXPECT_DOUBLE_EQ(s.median, 50.0);
  EXPECT_DOUBLE_EQ(s.p99, 99.0);
  EXPECT_DOUBLE_EQ(s.min, 1.0);
  EXPECT_DOUBLE_EQ(s.max, 100.0);
  EXPECT_NEAR(s.mean, 50.5, 1e-9);
  EXPECT_EQ(stats.Report(), "frames 100  median 50.00 ms  p99 99.00 ms  mean 50.50 ms  min 1.00 ms  max 100.00 ms");
}

TEST(FrameStats, FewOrNoFrames) {
  FrameStats stats;
  EXPECT_EQ(stats.Summarize().frames, 0u);
  EXPECT_EQ(stats.Summarize().p99, 0.0);
  stats.Add(0.004);
  stats.Add(-1.0);  // a clock that went backwards counts as 0
  FrameStats::Summary s = stats.Summarize();
  EXPECT_DOUBLE_EQ(s.min, 0.0);
  // With samples 0 and 4 ms, the median takes rank 1 and p99 rank 2.
  EXPECT_DOUBLE_EQ(s.median, 0.0);
  EXPECT_DOUBLE_EQ(s.p99, 4.0);
}

}  // namespace
}  // namespace cd
