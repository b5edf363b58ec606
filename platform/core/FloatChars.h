#pragma once
// std::from_chars for floating point, in its general format, where the
// standard library lacks it (the browser build's libc++ parses integers only).
// The web build puts these under std::from_chars's own name
// (platform/web/include/FloatFromChars.h); natively the tests hold them to
// the library's answers.

#include <charconv>

namespace cd {

/// As std::from_chars(first, last, out, std::chars_format::general): no
/// leading space or '+', no hex; "inf", "infinity" and "nan" in any case; on
/// a value outside the type's range, errc::result_out_of_range with `out`
/// unchanged and ptr past the number; on no number, errc::invalid_argument
/// with ptr == first.
std::from_chars_result FloatFromChars(const char* first, const char* last, double& out);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& out);

}  // namespace cd
