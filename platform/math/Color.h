#pragma once

#include <optional>
#include <string_view>

namespace cd {

/// Linear RGBA with components in 0..1.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  /// Parses "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (alpha 1 when absent).
  /// Anything else gives no value.
  static std::optional<Color> ParseHtml(std::string_view text);
  static Color Lerp(Color a, Color b, float t);

  constexpr bool operator==(const Color&) const = default;
};

}  // namespace cd
