#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/detail/MipChain.h"

namespace cd {
namespace {

// One channel's worth of cases; the other three channels carry fixed values
// so a mix-up between channels shows too.
struct HalveCase {
  const char* what;
  int width, height;
  std::vector<int> red;  // row by row, top row first
  int outWidth, outHeight;
  std::vector<int> expected;
};

TEST(MipChain, EachTexelIsTheRoundedMeanOfTheTexelsItCovers) {
  const HalveCase cases[] = {
      {"2x2 to 1x1, rounded to nearest", 2, 2, {255, 150, 150, 255}, 1, 1, {203}},
      {"4x2 keeps two columns", 4, 2, {0, 0, 100, 100, 0, 0, 100, 101}, 2, 1, {0, 100}},
      {"an odd last column is sampled twice", 3, 2, {10, 20, 90, 10, 20, 90}, 1, 1, {15}},
      {"a one-texel-high image halves in width only", 4, 1, {0, 4, 8, 8}, 2, 1, {2, 8}},
      {"1x1 stays 1x1", 1, 1, {77}, 1, 1, {77}},
      {"3x3 to 1x1 reads the top-left 2 x 2", 3, 3, {0, 4, 9, 8, 12, 9, 9, 9, 9}, 1, 1, {6}},
  };
  for (const HalveCase& c : cases) {
    std::vector<std::uint8_t> in;
    for (int r : c.red) in.insert(in.end(), {static_cast<std::uint8_t>(r), 1, 2, 255});
    std::vector<std::uint8_t> out = {9, 9, 9};  // stale contents are replaced
    detail::HalveImage(in.data(), c.width, c.height, out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(c.outWidth * c.outHeight * 4)) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(out[i * 4], c.expected[i]) << c.what << ", texel " << i;
      EXPECT_EQ(out[i * 4 + 1], 1) << c.what;
      EXPECT_EQ(out[i * 4 + 2], 2) << c.what;
      EXPECT_EQ(out[i * 4 + 3], 255) << c.what;
    }
  }
}

}  // namespace
}  // namespace cd
