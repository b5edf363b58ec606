#pragma once
// A text label on the UI canvas, with colour markup:
// "<color=#FFFFFF>12</color>MB" shows 12 in white, then MB in the label's colour.

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace cd {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
  CD_COMPONENT(Text)
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

  Color color = Color::white();
  float fontSize = 24.0f;
  TextAlign alignment = TextAlign::Center;

 private:
  std::string text_;
};

}  // namespace cd
