#pragma once
// Included before every file of the web build (cmake/Web.cmake): Emscripten
// 3.1.6's libc++ declares std::from_chars for integers only, so the floating
// point forms come from the engine's own parser (platform/core/FloatChars.h),
// under the standard's name, and the code that calls them stays the same.

#ifdef __cplusplus
#include <charconv>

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
}  // namespace std
#endif
