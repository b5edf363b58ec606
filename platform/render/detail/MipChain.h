#pragma once
// Internal to the renderer: the smaller levels of a texture, made on the CPU.
// The software rasteriser makes mipmaps with a blit whose shader it compiles
// on first use, which cost the first frame tens of milliseconds for one small
// texture; a box filter here costs microseconds.

#include <cstdint>
#include <vector>

namespace cd::detail {

/// The next level of an RGBA8 image: each side halved (rounded down, at
/// least 1), each texel the rounded mean of the 2 x 2 texels it covers (an odd
/// last row or column is sampled twice). `out` is resized to fit.
void HalveImage(const std::uint8_t* rgba, int width, int height, std::vector<std::uint8_t>& out);

}  // namespace cd::detail
