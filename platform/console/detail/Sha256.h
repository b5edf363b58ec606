#pragma once
// SHA-256 (FIPS 180-4), for the console's entry code: only its salted digest
// is ever stored.

#include <array>
#include <cstdint>
#include <string_view>

namespace cd::console_detail {

using Digest = std::array<std::uint8_t, 32>;
Digest Sha256(std::string_view data);

}  // namespace cd::console_detail
