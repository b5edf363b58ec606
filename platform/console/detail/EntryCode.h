#pragma once
// The console's entry code is kept only as a salted, stretched digest
// (PBKDF2-HMAC-SHA256), "pbkdf2-sha256:ITERATIONS:SALT:DIGEST" with the salt
// and digest in hex, so a copied settings file does not give the code away.

#include <string>
#include <string_view>

namespace cd::console_detail {

inline constexpr int kEntryCodeIterations = 20000;

/// The stored form of `code` with a fresh random salt.
std::string StoreEntryCode(std::string_view code);
/// The stored form with a given salt (hex) and iteration count (tests).
std::string StoreEntryCode(std::string_view code, std::string_view saltHex, int iterations);
/// Whether `text` is a stored form this build can check.
bool IsStoredEntryCode(std::string_view text);
/// Whether `code` is the code behind `stored`; compares in constant time.
bool MatchesEntryCode(std::string_view stored, std::string_view code);

}  // namespace cd::console_detail
