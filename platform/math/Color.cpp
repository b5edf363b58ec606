/*
 * Reads hex colour text into float channels and blends colours channel by channel.
 */
#include "platform/math/Color.h"

#include "platform/math/Mathf.h"

namespace cd {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> Color::ParseHtml(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  // Checking all digits first means the sums below never meet HexDigit's -1.
  for (char c : text) {
    if (HexDigit(c) < 0) return std::nullopt;
  }
  float channels[4] = {1, 1, 1, 1};
  if (text.size() == 3 || text.size() == 4) {
    // A single digit is doubled, and d * 16 + d is d * 17: "F" gives 255 / 255 = 1 and "8" gives
    // 136 / 255.
    for (size_t i = 0; i < text.size(); ++i) channels[i] = HexDigit(text[i]) * 17 / 255.0f;
  } else if (text.size() == 6 || text.size() == 8) {
    for (size_t i = 0; i < text.size() / 2; ++i) {
      channels[i] = (HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1])) / 255.0f;
    }
  } else {
    return std::nullopt;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

Color Color::Lerp(Color a, Color b, float t) {
  // A factor outside 0 to 1 gives an end colour.
  t = Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace cd
