#include "platform/core/Quoted.h"

#include <charconv>

namespace cd {

void AppendQuoted(std::string& out, std::string_view text, ControlBytes style) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    // Unsigned, so that bytes from 0x80 up (UTF-8 sequences) do not compare as negative and get
    // escaped below.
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
          // High digit first: byte 0x1b ends as 1b.
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

std::optional<std::string> ReadQuoted(std::string_view text, std::size_t& pos, std::string& reason) {
  // Skipped without a check: the caller must have seen the quote. On failure pos stays at the
  // faulty backslash or at the end of the text.
  ++pos;  // the opening quote
  std::string out;
  while (pos < text.size()) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      ++pos;
      continue;
    }
    if (pos + 1 >= text.size()) break;
    char e = text[pos + 1];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        unsigned byte = 0;
        std::string_view hex = text.substr(pos + 2, 2);
        auto r = std::from_chars(hex.data(), hex.data() + hex.size(), byte, 16);
        // from_chars stops at the first non-hex character, so \x4g parses one digit and is caught
        // by the pointer test.
        if (hex.size() != 2 || r.ptr != hex.data() + 2) {
          reason = "bad \\x escape";
          return std::nullopt;
        }
        out += static_cast<char>(byte);
        // Passes the two digits; the step after the switch passes the backslash and the x.
        pos += 2;
        break;
      }
      default: reason = std::string("unknown escape \\") + e; return std::nullopt;
    }
    pos += 2;
  }
  reason = "unterminated quoted text";
  return std::nullopt;
}

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      std::string quoted;
      AppendQuoted(quoted, std::string_view(&c, 1), ControlBytes::Hex);
      // Drops the surrounding quotes: 0x1b comes back as six characters, of which the middle four
      // are kept.
      out.append(quoted, 1, quoted.size() - 2);
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string Printable(std::string_view message) {
  constexpr std::size_t kKept = 60;
  std::string out;
  std::size_t pos = 0;
  while (pos < message.size()) {
    const std::size_t open = message.find('\'', pos);
    // Without an opening quote, close is npos too, so one test covers both cases.
    const std::size_t close = open == std::string_view::npos ? open : message.find('\'', open + 1);
    if (close == std::string_view::npos) {
      AppendEscaped(out, message.substr(pos));
      break;
    }
    AppendEscaped(out, message.substr(pos, open + 1 - pos));
    const std::string_view quoted = message.substr(open + 1, close - open - 1);
    if (quoted.size() <= kMaxShownQuote) {
      AppendEscaped(out, quoted);
      out += '\'';
    } else {
      // Cut before escaping, so the limit counts message bytes and no escape is split.
      AppendEscaped(out, quoted.substr(0, kKept));
      out += "...' (" + std::to_string(quoted.size()) + " bytes)";
    }
    pos = close + 1;
  }
  return out;
}

}  // namespace cd
