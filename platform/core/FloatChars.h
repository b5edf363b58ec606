#pragma once
// std::from_chars and std::to_chars for floating point, where the standard
// library lacks them (the browser build's libc++ does integers only). The web
// build puts these under the standard names (platform/web/include/
// LibraryGaps.h); natively the tests hold them to the library's answers,
// so a file written in one build reads back the same numbers in the other.

#include <charconv>

namespace cd {

/// As std::from_chars(first, last, out, std::chars_format::general): no
/// leading space or '+', no hex; "inf", "infinity" and "nan" in any case; on
/// a value outside the type's range, errc::result_out_of_range with `out`
/// unchanged and ptr past the number; on no number, errc::invalid_argument
/// with ptr == first.
std::from_chars_result FloatFromChars(const char* first, const char* last, double& out);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& out);

/// As std::to_chars(first, last, value): the fewest characters that read
/// back as `value`, in fixed or scientific notation, whichever is shorter
/// (fixed on a tie); "inf", "-inf", "nan", "-nan". errc::value_too_large with
/// ptr == last when it does not fit.
std::to_chars_result FloatToChars(char* first, char* last, double value);
std::to_chars_result FloatToChars(char* first, char* last, float value);

}  // namespace cd
