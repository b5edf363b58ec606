/*
 * Appends a quoted literal to the caller's string one byte at a time, leaving bytes from 0x80 up,
 * and so UTF-8 text, unchanged.
 */
#include "platform/core/detail/Quoted.h"

namespace cd::detail {

void AppendQuoted(std::string& out, std::string_view text, ControlBytes style) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (style == ControlBytes::Hex && c == 0x7f)) {
          out += style == ControlBytes::Json ? "\\u00" : "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace cd::detail
