#include "platform/core/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

}  // namespace

std::from_chars_result FloatFromChars(const char* first, const char* last, double& out) {
  return Convert(first, last, out, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::from_chars_result FloatFromChars(const char* first, const char* last, float& out) {
  return Convert(first, last, out, [](const char* s, char** e) { return std::strtof(s, e); });
}

}  // namespace cd
