#pragma once
// Included before every file of the web build (cmake/Web.cmake): what
// Emscripten 3.1.6's libc++ lacks of the C++20 library the code uses, under
// the standard's names, so that the code that calls it stays the same.
// std::from_chars and std::to_chars are there for integers only: the
// floating-point forms come from the engine's own (platform/core/FloatChars.h).
// std::bit_cast is not there at all: the compiler's builtin does it.

#ifdef __cplusplus
#include <bit>
#include <charconv>
#include <type_traits>

#include "platform/core/FloatChars.h"

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return cd::FloatFromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return cd::FloatFromChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) { return cd::FloatToChars(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, float value) { return cd::FloatToChars(first, last, value); }

#ifndef __cpp_lib_bit_cast
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif
}  // namespace std
#endif
