/*
 * Checks how ParseColorMarkup splits a label into plain text and coloured runs. The table gives an
 * input and the pieces expected from it; the test joins the pieces to get the plain text and then
 * compares run by run. Tags that cannot be used must stay visible as text, so nothing a player
 * should read gets lost. Two further tests cover the label's alpha and deep nesting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"

namespace {

using cd::Color;

// The label's own colour, unlike any tag colour used here, so text that falls back to it can be
// told apart. Its alpha of 1 leaves the tags' alpha as written.
const Color kBase{0.2f, 0.4f, 0.6f, 1.0f};
const Color kWhite = Color::white();
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// A stretch of shown text in one colour, without its tags.
struct Piece {
  const char* text;
  Color color;
};

struct MarkupCase {
  const char* name;
  const char* input;
  std::vector<Piece> runs;
};

class ColorMarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(ColorMarkupTest, ShowsTextInItsColours) {
  const MarkupCase& c = GetParam();
  cd::MarkedUpText shown = cd::ParseColorMarkup(c.input, kBase);
  std::string expectedPlain;
  for (const Piece& r : c.runs) expectedPlain += r.text;
  EXPECT_EQ(shown.plain, expectedPlain);
  // An assert and not an expect, because the loop below indexes both lists by the same i.
  ASSERT_EQ(shown.runs.size(), c.runs.size());
  for (std::size_t i = 0; i < c.runs.size(); ++i) {
    const cd::TextRun& run = shown.runs[i];
    // A run holds offsets into the plain text, with end one past the last character: in "12MB" the
    // runs are 0 to 2 and 2 to 4.
    EXPECT_EQ(shown.plain.substr(run.begin, run.end - run.begin), c.runs[i].text) << "run " << i;
    EXPECT_EQ(run.color, c.runs[i].color) << "run " << i;
  }
}

// In Nested, closing the blue tag brings back red, so "d" is red and gets a run of its own. In
// AlphaInTheTag, hex 80 is 128, hence the alpha of 128 / 255.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorMarkupTest,
    ::testing::Values(
        MarkupCase{"Plain", "Level 3", {{"Level 3", kBase}}}, MarkupCase{"Empty", "", {}},
        MarkupCase{"MemoryReadout", "<color=#FFFFFF>12</color>MB", {{"12", kWhite}, {"MB", kBase}}},
        MarkupCase{"Nested",
                   "a<color=#FF0000>b<color=#0000FF>c</color>d</color>e",
                   {{"a", kBase}, {"b", kRed}, {"c", kBlue}, {"d", kRed}, {"e", kBase}}},
        MarkupCase{"NamedQuotedAndShortHex",
                   "<color=red>x</color><color=\"#00F\">y</color><COLOR=White>z</COLOR>",
                   {{"x", kRed}, {"y", kBlue}, {"z", kWhite}}},
        MarkupCase{"UnknownTagsShowAsText", "<b>bold</b> <size=20>", {{"<b>bold</b> <size=20>", kBase}}},
        MarkupCase{"BadColourShowsAsText", "<color=#GGGGGG>x</color>", {{"<color=#GGGGGG>x</color>", kBase}}},
        MarkupCase{"UnclosedTagRunsToTheEnd", "ok <color=red>to the end", {{"ok ", kBase}, {"to the end", kRed}}},
        MarkupCase{"StrayCloseShowsAsText", "a</color>b", {{"a</color>b", kBase}}},
        MarkupCase{"BracketWithoutEnd", "1 < 2 <color=red", {{"1 < 2 <color=red", kBase}}},
        MarkupCase{"EmptyColouredStretchLeavesNoRun", "<color=red></color>x", {{"x", kBase}}},
        MarkupCase{"AlphaInTheTag", "<color=#FF000080>h</color>", {{"h", Color{1, 0, 0, 128.0f / 255.0f}}}}),
    [](const auto& param) { return std::string(param.param.name); });

// The tag gives no alpha and so counts as opaque; the label's 0.5 still applies, which lets a
// half-faded label fade its coloured parts too.
TEST(ColorMarkup, TagColoursTakeTheLabelsAlpha) {
  cd::MarkedUpText shown = cd::ParseColorMarkup("<color=#FFFFFF>x</color>", {0, 0, 0, 0.5f});
  ASSERT_EQ(shown.runs.size(), 1u);
  EXPECT_FLOAT_EQ(shown.runs[0].color.a, 0.5f);
}

TEST(ColorMarkup, DeepNestingClosesInOrder) {
  std::string text;
  // The 40 closing tags must match the 40 opening ones. If one were not matched, "y" would stay
  // red or a tag would show up in the plain text.
  for (int i = 0; i < 40; ++i) text += "<color=red>";
  text += "x";
  for (int i = 0; i < 40; ++i) text += "</color>";
  text += "y";
  cd::MarkedUpText shown = cd::ParseColorMarkup(text, kBase);
  EXPECT_EQ(shown.plain, "xy");
  ASSERT_EQ(shown.runs.size(), 2u);
  EXPECT_EQ(shown.runs[1].color, kBase);
}

}  // namespace
