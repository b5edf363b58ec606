#include "platform/core/FloatChars.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace cd {
namespace {

// strtod reads more than from_chars does: leading space and '+', and hex
// after "0x". Those inputs are cut down first to what from_chars would read.
// Returns the length of text strtod may see.
std::size_t AcceptedLength(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || *p == '+' || *p == ' ' || (*p >= '\t' && *p <= '\r')) return 0;
  // "0x1p3" is 0 followed by "x1p3" for from_chars.
  if (p[0] == '0' && last - p > 1 && (p[1] == 'x' || p[1] == 'X')) return static_cast<std::size_t>(p + 1 - first);
  return static_cast<std::size_t>(last - first);
}

template <class T, class Parse>
std::from_chars_result Convert(const char* first, const char* last, T& out, Parse parse) {
  const std::size_t length = AcceptedLength(first, last);
  if (length == 0) return {first, std::errc::invalid_argument};
  // strtod needs a terminated string; numbers in our files are short.
  char small[64];
  std::string large;
  const char* text = small;
  if (length < sizeof small) {
    std::memcpy(small, first, length);
    small[length] = '\0';
  } else {
    large.assign(first, length);
    text = large.c_str();
  }
  char* end = nullptr;
  const int savedErrno = errno;
  errno = 0;
  const T value = parse(text, &end);
  const bool outOfRange = errno == ERANGE;
  errno = savedErrno;
  if (end == text) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text);
  // Underflow to a denormal is still a value; only a result of zero or
  // infinity from a number that was neither is out of range.
  if (outOfRange && (value == 0 || std::isinf(value))) return {ptr, std::errc::result_out_of_range};
  out = value;
  return {ptr, std::errc{}};
}

// A finite, non-zero value's shortest round-tripping decimal digits, as
// [-]D.DDDe[+-]X reads: the digits (no point) and the exponent of the first.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// Through printf and exact reads back, one digit count after another: right
// for every value, but slow where printf works in software long doubles (the
// browser), which a recording's every frame of floats would feel.
template <class T>
Digits SlowDigits(T value) {
  char sci[64];
  for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    T back{};
    FloatFromChars(sci, sci + std::strlen(sci), back);
    if (back == value) break;
  }
  Digits out;
  const std::string text = sci;
  out.negative = text[0] == '-';
  const std::size_t e = text.find('e');
  for (std::size_t i = out.negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') out.digits += text[i];
  }
  out.exponent = std::atoi(text.c_str() + e + 1);
  return out;
}

constexpr int kPowerOfTenLimit = 64;

// A whole number times 2^a times 10^b, exactly: wide enough for any float
// against any of its decimal candidates (under 2^240 once both sides share
// their exponents).
class Exact {
 public:
  Exact(std::uint64_t n, int twos, int tens) {
    words_[0] = static_cast<std::uint32_t>(n);
    words_[1] = static_cast<std::uint32_t>(n >> 32);
    for (; tens >= 9; tens -= 9) Multiply(1000000000u);
    for (; tens > 0; --tens) Multiply(10u);
    for (; twos >= 31; twos -= 31) Multiply(1u << 31);
    if (twos > 0) Multiply(1u << twos);
  }
  friend int Compare(const Exact& x, const Exact& y) {
    for (int i = kWords - 1; i >= 0; --i) {
      if (x.words_[i] != y.words_[i]) return x.words_[i] < y.words_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr int kWords = 10;
  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& w : words_) {
      carry += static_cast<std::uint64_t>(w) * factor;
      w = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
  }
  std::uint32_t words_[kWords] = {};
};

// 10^i as std::pow gives it, for the exponents a float's digits need (a
// float's decimal exponent and digit count stay well inside), looked up
// rather than recomputed: the browser's pow is slow.
double PowerOfTen(int i) {
  static const auto table = [] {
    std::array<double, 2 * kPowerOfTenLimit + 1> powers{};
    for (int k = -kPowerOfTenLimit; k <= kPowerOfTenLimit; ++k) powers[k + kPowerOfTenLimit] = std::pow(10.0, k);
    return powers;
  }();
  return i >= -kPowerOfTenLimit && i <= kPowerOfTenLimit ? table[i + kPowerOfTenLimit] : std::pow(10.0, i);
}

// Compares x * 2^xTwos * 10^xTens with y * 2^yTwos * 10^yTens (all of them
// positive) exactly. Two values that lie far apart are told apart by their
// doubles, each within a few units in the last place of its value, so far
// inside the margin that the answer is the exact one; only values closer than
// that are compared in integers, which costs many times more.
int CompareExact(std::uint64_t x, int xTwos, int xTens, std::uint64_t y, int yTwos, int yTens) {
  constexpr double kMargin = 1e-9;
  const double a = std::ldexp(static_cast<double>(x), xTwos) * PowerOfTen(xTens);
  const double b = std::ldexp(static_cast<double>(y), yTwos) * PowerOfTen(yTens);
  if (a < b * (1 - kMargin)) return -1;
  if (a > b * (1 + kMargin)) return 1;
  const int twos = std::min(xTwos, yTwos), tens = std::min(xTens, yTens);
  return Compare(Exact(x, xTwos - twos, xTens - tens), Exact(y, yTwos - twos, yTens - tens));
}

// A float's digits in double arithmetic, which holds every float exactly and
// carries six digits more than a float needs, each count's candidate then
// checked exactly in integers: that it is the nearest decimal of its length
// and that it reads back as the float (inside the float's rounding interval,
// whose ends read back to it when its mantissa is even). No long double and
// no read-back, which the browser's strtof would do in software. A candidate
// the double arithmetic got wrong (a value within a millionth of a digit of a
// tie) leaves the answer to SlowDigits.
bool FastFloatDigits(float value, Digits& out) {
  // |value| = m * 2^e exactly; its rounding interval runs from a half step
  // below to a half step above, in quarter steps: lo * 2^(e-2) to hi * 2^(e-2).
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xffu, fraction = bits & 0x7fffffu;
  const std::uint64_t m = biased == 0 ? fraction : fraction | (1u << 23);
  const int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  // At a power of two the float below is half a step away, not a whole one.
  const std::uint64_t lo = fraction == 0 && biased > 1 ? 4 * m - 1 : 4 * m - 2, hi = 4 * m + 2;
  const bool endsReadBack = m % 2 == 0;  // a tie reads back to the even mantissa

  const double x = std::fabs(static_cast<double>(value));
  int k = static_cast<int>(std::floor(std::log10(x)));
  if (PowerOfTen(k) > x) --k;
  if (PowerOfTen(k + 1) <= x) ++k;
  for (int count = 1; count <= std::numeric_limits<float>::max_digits10; ++count) {
    const double scale = PowerOfTen(count - 1 - k);
    double rounded = std::nearbyint(x * scale);
    int exponent = k;
    if (rounded >= PowerOfTen(count)) {  // 9.96 to two digits is 10: one digit up
      rounded = std::nearbyint(rounded / 10);
      ++exponent;
    }
    if (rounded < PowerOfTen(count - 1) || rounded >= PowerOfTen(count)) return false;
    const auto n = static_cast<std::uint64_t>(rounded);
    const int q = exponent - (count - 1);  // the candidate is n * 10^q
    // Strictly the nearest n: the halfway points to its neighbours lie either side.
    if (CompareExact(2 * n - 1, 0, q, m, e + 1, 0) >= 0 || CompareExact(m, e + 1, 0, 2 * n + 1, 0, q) >= 0) {
      return false;
    }
    auto readsBack = [&](std::uint64_t candidate) {
      const int below = CompareExact(lo, e - 2, 0, candidate, 0, q),
                above = CompareExact(candidate, 0, q, hi, e - 2, 0);
      return (below < 0 && above < 0) || (endsReadBack && below <= 0 && above <= 0);
    };
    std::uint64_t digits = n;
    if (!readsBack(digits)) {
      // At a power of two the nearest may fall in the narrow half below while
      // its neighbour above, farther off, still reads back.
      digits = CompareExact(m, e, 0, n, 0, q) > 0 ? n + 1 : n - 1;
      if (digits < n && digits < static_cast<std::uint64_t>(PowerOfTen(count - 1))) continue;
      if (digits > n && digits >= static_cast<std::uint64_t>(PowerOfTen(count))) return false;
      if (!readsBack(digits)) continue;
    }
    out.negative = std::signbit(value);
    out.digits = std::to_string(digits);
    out.exponent = exponent;
    return true;
  }
  return false;
}

template <class T>
Digits ShortestDigits(T value) {
  if constexpr (std::is_same_v<T, float>) {
    Digits fast;
    if (FastFloatDigits(value, fast)) return fast;
  }
  return SlowDigits(value);
}

// The shortest text of `value` (finite, not zero) in both notations, fixed on
// a tie, from its shortest digits.
template <class T>
std::string Shortest(T value) {
  const Digits d = ShortestDigits(value);
  const int count = static_cast<int>(d.digits.size());
  std::string sci = d.negative ? "-" : "";
  sci += d.digits[0];
  if (count > 1) sci.append(".").append(d.digits, 1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  sci += exponent;
  std::string fixed = d.negative ? "-" : "";
  if (d.exponent >= count - 1) {
    // A whole number is written with its exact digits, as the libraries do,
    // not the shortest digits padded with zeros (the same length).
    const double whole = std::fabs(static_cast<double>(value));
    if (whole < 1e18) {
      fixed += std::to_string(static_cast<unsigned long long>(whole));
    } else {
      char text[400];
      std::snprintf(text, sizeof text, "%.0f", whole);
      fixed += text;
    }
  } else if (d.exponent < 0) {
    fixed += "0.";
    fixed.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    fixed += d.digits;
  } else {
    fixed.append(d.digits, 0, static_cast<std::size_t>(d.exponent + 1));
    fixed += '.';
    fixed.append(d.digits, static_cast<std::size_t>(d.exponent + 1));
  }
  return fixed.size() <= sci.size() ? fixed : sci;
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    text = std::signbit(value) ? "-0" : "0";
  } else {
    text = Shortest(value);
  }
  if (text.size() > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

}  // namespace

std::to_chars_result FloatToChars(char* first, char* last, double value) { return ToChars(first, last, value); }

std::to_chars_result FloatToChars(char* first, char* last, float value) { return ToChars(first, last, value); }

std::from_chars_result FloatFromChars(const char* first, const char* last, double& out) {
  return Convert(first, last, out, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::from_chars_result FloatFromChars(const char* first, const char* last, float& out) {
  return Convert(first, last, out, [](const char* s, char** e) { return std::strtof(s, e); });
}

}  // namespace cd
