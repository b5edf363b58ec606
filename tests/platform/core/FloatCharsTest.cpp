// The floating-point from_chars the web build uses in place of its library's
// missing one: it must read exactly what the native library reads, so that a
// scene, a setting or a recording means the same number in both builds.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/core/FloatChars.h"

namespace cd {
namespace {

template <class T>
void ExpectSameAsLibrary(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  T ours = T(-7), library = T(-7);
  const auto a = FloatFromChars(first, last, ours);
  const auto b = std::from_chars(first, last, library, std::chars_format::general);
  EXPECT_EQ(a.ec, b.ec) << "'" << text << "'";
  EXPECT_EQ(a.ptr - first, b.ptr - first) << "'" << text << "'";
  if (std::isnan(library)) {
    EXPECT_TRUE(std::isnan(ours)) << "'" << text << "'";
  } else {
    // Bit for bit: the same number, zero's sign included.
    EXPECT_EQ(0, std::memcmp(&ours, &library, sizeof(T))) << "'" << text << "' " << ours << " vs " << library;
  }
}

TEST(FloatChars, ReadsWhatTheLibraryReads) {
  const char* cases[] = {
      "0",        "-0",        "1.5",
      "-2.25e3",  "0.1",       "3.14159265358979323846",
      "1e-40",    "1e-310",    "1e39",
      "1e400",    "-1e400",    "1e-400",
      "inf",      "-Infinity", "nan",
      "NaN(123)", "12abc",     "1.5.5",
      ".5",       "5.",        "1e",
      "1e+",      "-",         "",
      "+1",       " 1",        "\t1",
      "0x1p3",    "-0x10",     "abc",
      "e5",       "1_000",     "0.1000000000000000055511151231257827021181583404541015625000000000000000000001",
  };
  for (const char* text : cases) {
    ExpectSameAsLibrary<double>(text);
    ExpectSameAsLibrary<float>(text);
  }
}

TEST(FloatChars, StopsAtTheEndItIsGiven) {
  const std::string text = "12.5e3";
  float out = 0;
  // Only "12.5": what follows in the buffer is not the number's.
  const auto r = FloatFromChars(text.data(), text.data() + 4, out);
  EXPECT_EQ(r.ec, std::errc{});
  EXPECT_EQ(r.ptr, text.data() + 4);
  EXPECT_EQ(out, 12.5f);
}

template <class T>
void ExpectSameText(T value) {
  char ours[64], library[64];
  const auto a = FloatToChars(ours, ours + sizeof ours, value);
  const auto b = std::to_chars(library, library + sizeof library, value);
  ASSERT_EQ(a.ec, std::errc{});
  EXPECT_EQ(std::string(ours, a.ptr), std::string(library, b.ptr)) << value;
}

TEST(FloatChars, WritesWhatTheLibraryWrites) {
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.1,
                            1e-5,
                            1e7,
                            1230000,
                            123456789012345678.0,
                            1e21,
                            1e22,
                            5e-324,
                            1.7976931348623157e308,
                            0.30000000000000004,
                            100,
                            1e-7,
                            2.5e-3};
  for (double d : doubles) {
    ExpectSameText(d);
    ExpectSameText(static_cast<float>(d));
  }
  ExpectSameText(std::numeric_limits<double>::infinity());
  ExpectSameText(-std::numeric_limits<float>::infinity());
  ExpectSameText(std::numeric_limits<float>::quiet_NaN());
  ExpectSameText(-std::numeric_limits<double>::quiet_NaN());
  // Bit patterns across the whole range, the same ones every run.
  std::mt19937_64 random(20270105);
  for (int i = 0; i < 10000; ++i) {
    const std::uint64_t bits = random();
    double d;
    float f;
    const auto low = static_cast<std::uint32_t>(bits);
    std::memcpy(&d, &bits, sizeof d);
    std::memcpy(&f, &low, sizeof f);
    if (!std::isnan(d)) ExpectSameText(d);
    if (!std::isnan(f)) ExpectSameText(f);
  }
}

// Floats take their own path, checked exactly in integers: the powers of two
// (where the float below is half a step away) and their neighbours, a run of
// consecutive floats, the smallest denormals, and random bits.
TEST(FloatChars, WritesEveryFloatAsTheLibraryDoes) {
  auto fromBits = [](std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  };
  for (std::uint32_t exponent = 1; exponent < 255; ++exponent) {
    for (int step = -3; step <= 3; ++step) ExpectSameText(fromBits((exponent << 23) + step));
  }
  for (std::uint32_t bits = 0; bits < 20000; ++bits) ExpectSameText(fromBits(bits));
  for (std::uint32_t bits = 0x3f800000; bits < 0x3f800000 + 50000; ++bits) ExpectSameText(fromBits(bits));
  std::mt19937 random(20270105);
  for (int i = 0; i < 200000; ++i) {
    const float f = fromBits(static_cast<std::uint32_t>(random()));
    if (!std::isnan(f)) ExpectSameText(f);
  }
}

TEST(FloatChars, RefusesABufferTooShort) {
  char buf[3];
  const auto r = FloatToChars(buf, buf + sizeof buf, 0.125);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

}  // namespace
}  // namespace cd
