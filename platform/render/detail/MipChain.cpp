/*
 * Box-filters tightly packed RGBA8 rows to half size, visiting each output texel and averaging
 * four source texels into it.
 */
#include "platform/render/detail/MipChain.h"

#include <algorithm>
#include <cstddef>

namespace cd::detail {

void HalveImage(const std::uint8_t* rgba, int width, int height, std::vector<std::uint8_t>& out) {
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  auto texel = [&](int x, int y) {
    // Matters for a side of 1: the output side stays 1, so 2 * x + 1 asks for texel 1 and gets 0
    // again.
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    return rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* a = texel(2 * x, 2 * y);
      const std::uint8_t* b = texel(2 * x + 1, 2 * y);
      const std::uint8_t* c = texel(2 * x, 2 * y + 1);
      const std::uint8_t* d = texel(2 * x + 1, 2 * y + 1);
      std::uint8_t* o =
          &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
      // Sums are int, so four 255s fit; the 2 rounds to nearest: 1, 2, 2, 2 give 9 / 4 = 2, not 1.
      for (int k = 0; k < 4; ++k) o[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
}

}  // namespace cd::detail
