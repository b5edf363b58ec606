/*
 * Turns an entry code into a line of text that can be stored, and checks a typed code against such
 * a line. Storing derives a digest with Pbkdf2 over Hmac and writes it in hex beside the salt and
 * iteration count. Checking parses the line and repeats the derivation with the salt and count
 * found there, so codes stored with another count still match.
 */
#include "platform/console/detail/EntryCode.h"

#include <charconv>
#include <random>
#include <vector>

#include "platform/console/detail/Sha256.h"

namespace cd::console_detail {
namespace {

constexpr std::string_view kPrefix = "pbkdf2-sha256:";

std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// Refuses an odd length or any pair that is not two hex digits: "4g" stops after one character.
// Empty text succeeds with no bytes, so Parse checks for an empty salt itself.
bool FromHex(std::string_view hex, std::vector<std::uint8_t>& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) return false;
    out.push_back(static_cast<std::uint8_t>(value));
  }
  return true;
}

// HMAC over SHA-256 with its 64-byte block: a longer key is hashed first, a shorter one is padded
// by the zeros already in the block.
Digest Hmac(std::string_view key, std::string_view message) {
  std::uint8_t block[64] = {};
  if (key.size() > 64) {
    Digest k = Sha256(key);
    std::copy(k.begin(), k.end(), block);
  } else {
    std::copy(key.begin(), key.end(), block);
  }
  std::string inner(64, '\0'), outer(64, '\0');
  for (int i = 0; i < 64; ++i) {
    inner[i] = static_cast<char>(block[i] ^ 0x36);
    outer[i] = static_cast<char>(block[i] ^ 0x5c);
  }
  inner.append(message);
  Digest innerDigest = Sha256(inner);
  outer.append(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size());
  return Sha256(outer);
}

// PBKDF2 with one block of output: the digest is exactly one SHA-256 long.
Digest Pbkdf2(std::string_view code, const std::vector<std::uint8_t>& salt, int iterations) {
  std::string first(salt.begin(), salt.end());
  // Block number 1 in big-endian. The length is given because the string would otherwise end at
  // the first zero byte.
  first += std::string("\0\0\0\1", 4);
  Digest u = Hmac(code, first);
  Digest result = u;
  // Starts at 1 because the first round is already in u. Each later round hashes the one before
  // and is XORed into the result.
  for (int i = 1; i < iterations; ++i) {
    u = Hmac(code, std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
    for (std::size_t b = 0; b < result.size(); ++b) result[b] ^= u[b];
  }
  return result;
}

struct Parsed {
  int iterations = 0;
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> digest;
};

// After the prefix, "20000:ab12:..." gives a = 5 and b = 10, so the salt is the 4 characters from
// 6. out may be partly filled when this returns false.
bool Parse(std::string_view text, Parsed& out) {
  if (text.substr(0, kPrefix.size()) != kPrefix) return false;
  text.remove_prefix(kPrefix.size());
  std::size_t a = text.find(':');
  if (a == std::string_view::npos) return false;
  std::size_t b = text.find(':', a + 1);
  if (b == std::string_view::npos) return false;
  auto r = std::from_chars(text.data(), text.data() + a, out.iterations);
  // The whole field must be a number, so "200x" is refused, and the upper limit bounds the work a
  // stored line can ask for.
  if (r.ec != std::errc() || r.ptr != text.data() + a || out.iterations < 1 || out.iterations > 10'000'000)
    return false;
  return FromHex(text.substr(a + 1, b - a - 1), out.salt) && !out.salt.empty() &&
         FromHex(text.substr(b + 1), out.digest) && out.digest.size() == 32;
}

}  // namespace

std::string StoreEntryCode(std::string_view code, std::string_view saltHex, int iterations) {
  std::vector<std::uint8_t> salt;
  if (!FromHex(saltHex, salt)) salt.clear();
  Digest d = Pbkdf2(code, salt, iterations);
  return std::string(kPrefix) + std::to_string(iterations) + ":" + Hex(salt.data(), salt.size()) + ":" +
         Hex(d.data(), d.size());
}

std::string StoreEntryCode(std::string_view code) {
  std::random_device random;
  std::uint8_t salt[16];
  for (auto& b : salt) b = static_cast<std::uint8_t>(random());
  return StoreEntryCode(code, Hex(salt, sizeof salt), kEntryCodeIterations);
}

bool IsStoredEntryCode(std::string_view text) {
  Parsed p;
  return Parse(text, p);
}

bool MatchesEntryCode(std::string_view stored, std::string_view code) {
  Parsed p;
  if (!Parse(stored, p)) return false;
  Digest d = Pbkdf2(code, p.salt, p.iterations);
  unsigned diff = 0;
  // Collects the differences of all bytes without stopping early, so the time does not show where
  // the first mismatch is. Parse has made sure that both digests have 32 bytes.
  for (std::size_t i = 0; i < d.size(); ++i) diff |= static_cast<unsigned>(d[i] ^ p.digest[i]);
  return diff == 0;
}

}  // namespace cd::console_detail
