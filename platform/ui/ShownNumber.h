#pragma once
// A readout written every frame from one number: formatting the number costs
// far more than the rest of such a component's frame, and the number rarely
// changes. ShownNumber remembers which number gave the label its text, so the
// text is made again only when the number changes or something else wrote to
// the label since.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Text.h"

namespace cd {

class ShownNumber {
 public:
  /// Whether `label` reads what Show gave it for exactly this number (same
  /// bits), so that making and writing the text again would change nothing.
  bool IsShowing(const Text& label, double number) const {
    return known_ && std::bit_cast<std::uint64_t>(number) == bits_ && label.text() == text_;
  }

  /// Gives the label `text`, the text made from `number`.
  void Show(Text& label, double number, std::string_view text) {
    label.setText(text);
    text_.assign(text.data(), text.size());
    bits_ = std::bit_cast<std::uint64_t>(number);
    known_ = true;
  }

 private:
  bool known_ = false;
  std::uint64_t bits_ = 0;
  std::string text_;
};

}  // namespace cd
