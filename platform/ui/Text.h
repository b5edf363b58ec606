#pragma once
// A text label on the UI canvas, with colour markup:
// "<color=#FFFFFF>12</color>MB" shows 12 in white, then MB in the label's colour.
//
// Markup: <color=#RGB>, <color=#RRGGBB>, <color=#RRGGBBAA> or a colour name
// (<color=red>, also quoted: <color="#FF0000">) up to </color>. Tags nest.
// Anything else between angle brackets (other tags, a colour that does not
// parse, a </color> with nothing open) is shown as written; a tag left open
// colours the rest of the text. Lines break at '\n'; there is no wrapping.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace cd {

enum class TextAlign { Left, Center, Right };

/// A stretch of the shown text in one colour: bytes [begin, end) of plain.
struct TextRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  Color color;
  bool operator==(const TextRun&) const = default;
};

/// What a marked-up text shows: the text without its tags, in runs of one
/// colour each (neighbours of equal colour merged, empty runs left out).
struct MarkedUpText {
  std::string plain;
  std::vector<TextRun> runs;
};

/// Parses colour markup; `base` is the label's own colour. A tag's colour
/// takes the label's alpha on top of its own.
MarkedUpText ParseColorMarkup(std::string_view text, Color base);
/// The same into an existing value, reusing its storage.
void ParseColorMarkup(std::string_view text, Color base, MarkedUpText& out);

class Text final : public Component {
  CD_COMPONENT(Text)
 public:
  const std::string& text() const { return text_; }
  /// Copies into the label's own storage, so a readout rewritten every frame
  /// reuses it instead of allocating.
  void setText(std::string_view text) { text_.assign(text.data(), text.size()); }

  Color color = Color::white();
  float fontSize = 24.0f;
  TextAlign alignment = TextAlign::Center;
  /// Labels let the pointer through unless asked (a label on a button
  /// passes its clicks to the button either way).
  bool raycastTarget = false;
  /// A rim drawn round every glyph, so a label reads on any background
  /// (bright sky, white banner, dark road); transparent (the default) draws none.
  Color outline = Color(0, 0, 0, 0);

  /// The text as drawn, parsed again only when the text or colour changed.
  const MarkedUpText& shown() const;

 private:
  std::string text_;
  mutable std::string parsedText_;
  mutable Color parsedColor_;
  mutable bool parsed_ = false;
  mutable MarkedUpText shown_;
};

}  // namespace cd
