/*
 * Turns a label's marked-up string into plain text and coloured runs, and caches the result for
 * drawing. Text::shown() calls ParseColorMarkup when the text or colour differs from the last
 * parse. The parser walks the bytes once: ReadTag recognises colour tags, which move a small
 * colour stack, and Append adds other bytes to the output in the colour on top. The helpers keep
 * no state between calls; the cache lives in the label's mutable members.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "platform/core/ComponentType.h"

namespace cd {

CD_REGISTER_COMPONENT(Text)

void Text::Describe(TypeBuilder<Text>& t) {
  // This field reaches text_ without going through setText; shown() still notices a change because
  // it compares contents.
  t.Field("text", &Text::text_)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize)
      .Enum("alignment", &Text::alignment, {"Left", "Center", "Right"})
      .Field("raycastTarget", &Text::raycastTarget)
      .Field("outline", &Text::outline);
}

const MarkedUpText& Text::shown() const {
  // The colour is a public field with no setter to mark the cache stale, hence the comparison. The
  // flag forces the first parse, when an empty text already equals the empty parsedText_.
  if (!parsed_ || parsedText_ != text_ || !(parsedColor_ == color)) {
    ParseColorMarkup(text_, color, shown_);
    parsedText_ = text_;
    parsedColor_ = color;
    parsed_ = true;
  }
  return shown_;
}

// --- Colour markup ------------------------------------------------------------

namespace {

struct NamedColor {
  const char* name;
  const char* hex;
};

// The names rich-text labels commonly accept.
constexpr std::array<NamedColor, 22> kNames{{
    {"aqua", "#00FFFF"},   {"black", "#000000"},     {"blue", "#0000FF"},    {"brown", "#A52A2A"},
    {"cyan", "#00FFFF"},   {"darkblue", "#0000A0"},  {"fuchsia", "#FF00FF"}, {"green", "#008000"},
    {"grey", "#808080"},   {"lightblue", "#ADD8E6"}, {"lime", "#00FF00"},    {"magenta", "#FF00FF"},
    {"maroon", "#800000"}, {"navy", "#000080"},      {"olive", "#808000"},   {"orange", "#FFA500"},
    {"purple", "#800080"}, {"red", "#FF0000"},       {"silver", "#C0C0C0"},  {"teal", "#008080"},
    {"white", "#FFFFFF"},  {"yellow", "#FFFF00"},
}};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which bytes of UTF-8 text can be where char
           // is signed.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<Color> ParseTagColor(std::string_view value) {
  // A lone quote is both front and back; the size check keeps it from passing as a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (!value.empty() && value.front() == '#') return Color::ParseHtml(value);
  for (const NamedColor& n : kNames) {
    if (EqualsIgnoreCase(value, n.name)) return Color::ParseHtml(n.hex);
  }
  return std::nullopt;
}

enum class TagKind { NotATag, Open, Close };

// Reads the tag starting at text[at] == '<'; `length` covers it up to '>'.
TagKind ReadTag(std::string_view text, std::size_t at, std::size_t& length, Color& color) {
  std::size_t close = text.find('>', at + 1);
  if (close == std::string_view::npos) return TagKind::NotATag;
  std::string_view body = text.substr(at + 1, close - at - 1);
  length = close - at + 1;
  if (EqualsIgnoreCase(body, "/color")) return TagKind::Close;
  constexpr std::string_view kOpen = "color=";
  // The strict size test leaves "<color=>" as plain text.
  if (body.size() > kOpen.size() && EqualsIgnoreCase(body.substr(0, kOpen.size()), kOpen)) {
    if (auto c = ParseTagColor(body.substr(kOpen.size()))) {
      color = *c;
      return TagKind::Open;
    }
  }
  // The caller ignores length here and moves on by one byte, so in "a < b <color=red>" the first
  // '<' is shown and the real tag is still found.
  return TagKind::NotATag;
}

void Append(MarkedUpText& out, char ch, const Color& color) {
  // Runs cover plain without gaps: "<color=#FFFFFF>12</color>MB" gives [0,2) and [2,4) if the base
  // isn't white.
  if (out.runs.empty() || !(out.runs.back().color == color) || out.runs.back().end != out.plain.size()) {
    out.runs.push_back({out.plain.size(), out.plain.size(), color});
  }
  out.plain.push_back(ch);
  out.runs.back().end = out.plain.size();
}

}  // namespace

void ParseColorMarkup(std::string_view text, Color base, MarkedUpText& out) {
  out.plain.clear();
  out.runs.clear();
  // The open colours, innermost last; a small fixed stack keeps parsing free
  // of allocations, and deeper nesting keeps the innermost kept colour.
  constexpr std::size_t kDepth = 16;
  std::array<Color, kDepth> stack;
  std::size_t depth = 0;
  std::size_t overflow = 0;
  auto current = [&] { return depth == 0 ? base : stack[depth - 1]; };

  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      std::size_t length = 0;
      Color color;
      TagKind kind = ReadTag(text, i, length, color);
      if (kind == TagKind::Open) {
        // The factor is the label's alpha, not the enclosing tag's, so nesting doesn't compound:
        // base 0.5 and tag 0.5 give 0.25 at any depth.
        color.a *= base.a;
        if (depth < kDepth) {
          stack[depth++] = color;
        } else {
          ++overflow;
        }
        i += length;
        continue;
      }
      if (kind == TagKind::Close && (depth > 0 || overflow > 0)) {
        // Tags beyond the sixteenth were opened last, so they close first; the kept colours stay
        // paired with their own closing tags.
        if (overflow > 0) {
          --overflow;
        } else {
          --depth;
        }
        i += length;
        continue;
      }
    }
    Append(out, text[i], current());
    ++i;
  }
}

MarkedUpText ParseColorMarkup(std::string_view text, Color base) {
  MarkedUpText out;
  ParseColorMarkup(text, base, out);
  return out;
}

}  // namespace cd
