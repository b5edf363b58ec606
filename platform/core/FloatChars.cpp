#include "platform/core/FloatChars.h"

#include <cerrno>
#include <cmath>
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

// A float's digits in double arithmetic, which holds every float exactly and
// carries six digits more than a float needs: each count's rounding is right
// but for values within a millionth of a digit of a tie. So the answer is read
// back exactly once, and SlowDigits gives it when that fails.
bool FastFloatDigits(float value, Digits& out) {
  const double x = std::fabs(static_cast<double>(value));
  int k = static_cast<int>(std::floor(std::log10(x)));
  if (std::pow(10.0, k) > x) --k;
  if (std::pow(10.0, k + 1) <= x) ++k;
  for (int count = 1; count <= std::numeric_limits<float>::max_digits10; ++count) {
    const double scale = std::pow(10.0, count - 1 - k);
    double n = std::nearbyint(x * scale);
    int exponent = k;
    if (n >= std::pow(10.0, count)) {  // 9.96 to two digits is 10: one digit up
      n = std::nearbyint(n / 10);
      ++exponent;
    }
    if (static_cast<float>(n * std::pow(10.0, exponent - (count - 1))) != std::fabs(value)) continue;
    out.negative = std::signbit(value);
    out.digits = std::to_string(static_cast<unsigned long long>(n));
    out.exponent = exponent;
    const std::string check =
        std::string(out.negative ? "-" : "") + out.digits + "e" + std::to_string(exponent - (count - 1));
    float back = 0;
    FloatFromChars(check.data(), check.data() + check.size(), back);
    return back == value;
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
