// HTML colour strings and colour blends.

#include "platform/math/Color.h"

#include <gtest/gtest.h>

namespace cd::test {
namespace {

// Three- and four-digit forms repeat each digit, so the 8 in #F008 reads as 0x88, which is 136 of
// 255. Without alpha digits the colour is opaque.
TEST(ColorTest, ParsesHtmlColours) {
  struct Case {
    const char* text;
    Color colour;
  };
  for (const Case& c : {Case{"#41EEFF", {65 / 255.0f, 238 / 255.0f, 1, 1}},
                        Case{"#fdb2c3", {253 / 255.0f, 178 / 255.0f, 195 / 255.0f, 1}},
                        Case{"#B860FD80", {184 / 255.0f, 96 / 255.0f, 253 / 255.0f, 128 / 255.0f}},
                        Case{"#FFF", {1, 1, 1, 1}}, Case{"#F008", {1, 0, 0, 136 / 255.0f}}}) {
    std::optional<Color> parsed = Color::ParseHtml(c.text);
    // Stops the test here on failure, since reading through an empty optional below would be
    // undefined.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_FLOAT_EQ(parsed->r, c.colour.r) << c.text;
    EXPECT_FLOAT_EQ(parsed->g, c.colour.g) << c.text;
    EXPECT_FLOAT_EQ(parsed->b, c.colour.b) << c.text;
    EXPECT_FLOAT_EQ(parsed->a, c.colour.a) << c.text;
  }
}

TEST(ColorTest, BadHtmlColoursGiveNoValue) {
  // The bad lengths have 0, 5 or 7 digits. "#41 EFF" and "#-1EEFF" have a valid length, so the
  // characters themselves must be checked; a lenient number parser could take the space or sign.
  for (const char* text : {"", "#", "41EEFF", "#41EEF", "#41EEFFF", "#GG0000", "#41 EFF", " #41EEFF", "#41EEFF ",
                           "#41EEFF0", "##41EEFF", "#-1EEFF"}) {
    EXPECT_FALSE(Color::ParseHtml(text).has_value()) << "'" << text << "'";
  }
}

TEST(ColorTest, LerpClampsItsFactor) {
  Color a{0, 0, 0, 0};
  Color b{1, 0.5f, 0.25f, 1};
  EXPECT_EQ(Color::Lerp(a, b, 2), b);
  EXPECT_EQ(Color::Lerp(a, b, -1), a);
  EXPECT_EQ(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
}

}  // namespace
}  // namespace cd::test
