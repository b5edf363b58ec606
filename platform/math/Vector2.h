#pragma once

namespace cd {

/// A 2D value: screen pixels, UI sizes and anchors.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }

  float magnitude() const;
  constexpr float sqrMagnitude() const { return x * x + y * y; }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  /// Exact comparison; use Approximately-style helpers for tolerances.
  constexpr bool operator==(const Vector2&) const = default;

  /// Linear interpolation with t clamped to 0..1.
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static float Distance(Vector2 a, Vector2 b);
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace cd
