#include "platform/core/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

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

// The shortest text of `value` (finite, not zero) in both notations, from its
// shortest round-tripping digits.
template <class T>
std::string Shortest(T value) {
  char sci[64];
  // Fewest significant digits that read back as the same value.
  for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    T back{};
    FloatFromChars(sci, sci + std::strlen(sci), back);
    if (back == value) break;
  }
  // sci is [-]D[.DDD]e[+-]XX: split into sign, digits and exponent.
  std::string text = sci;
  const bool negative = text[0] == '-';
  const std::size_t e = text.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  const int exponent = std::atoi(text.c_str() + e + 1);
  const int count = static_cast<int>(digits.size());
  std::string fixed = negative ? "-" : "";
  if (exponent >= count - 1) {
    // A whole number is written with its exact digits, as the libraries do,
    // not the shortest digits padded with zeros (the same length).
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
    fixed = whole;
  } else if (exponent < 0) {
    fixed += "0.";
    fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
    fixed += digits;
  } else {
    fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1));
    fixed += '.';
    fixed += digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  return fixed.size() <= text.size() ? fixed : text;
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
