// The process facts behind the debug readouts: version and memory in use.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/core/SystemInfo.h"

namespace {

namespace SystemInfo = cd::SystemInfo;

// Checks the process facts against something known independently: the version against the build's
// macro, the memory counters against a block of known size, and the crash helper in a child
// process.
TEST(SystemInfo, VersionIsTheBuildsProjectVersion) {
  EXPECT_STRNE(SystemInfo::Version(), "");
  EXPECT_STREQ(SystemInfo::Version(), CITYDASH_VERSION);
}

TEST(SystemInfo, AllocatedBytesFollowAllocations) {
  // 50 << 20 is 52,428,800 bytes, large enough to stand out from other allocations.
  constexpr std::size_t kSize = 50u << 20;
  const std::uint64_t before = SystemInfo::AllocatedBytes();
  const std::uint64_t residentBefore = SystemInfo::ResidentBytes();
  auto block = std::make_unique<char[]>(kSize);
  std::memset(block.get(), 0x5a, kSize);
  const std::uint64_t during = SystemInfo::AllocatedBytes();
  EXPECT_GE(during, before + kSize);
  // Only half the block is demanded, since other pages may leave memory meanwhile.
  EXPECT_GE(SystemInfo::ResidentBytes(), residentBefore + kSize / 2) << "touched pages are resident";
  block.reset();
  EXPECT_LE(SystemInfo::AllocatedBytes(), during - kSize);
}

TEST(SystemInfo, ReleaseUnusedMemoryReportsWhatItDid) {
  SystemInfo::ReleaseResult r = SystemInfo::ReleaseUnusedMemory();
  EXPECT_EQ(r.assetsUnloaded, 0u);  // no assets loaded in this program
  EXPECT_GT(r.allocatedBefore, 0u);
}

TEST(SystemInfoDeathTest, ForceCrashAbortsWithAClearMessage) {
  // This style runs the test program afresh for the child instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(SystemInfo::ForceCrash("debug panel button"), "forced crash: debug panel button");
}

}  // namespace
