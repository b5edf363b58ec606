#pragma once
// One quoting of text for the files the game writes and reads back (the
// trace's JSON lines, the settings file, race recordings), so that all of
// them escape alike.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cd {

/// How control bytes other than \n \r \t are written.
enum class ControlBytes {
  Json,  // \u00hh, as JSON wants them
  Hex,   // \xhh, DEL included (the settings file's form; stored files rely on it)
};

/// Appends text in double quotes, with \" \\ \n \r \t escaped and the other
/// control bytes as `style` says; any other byte is written as is.
void AppendQuoted(std::string& out, std::string_view text, ControlBytes style);

/// Reads the quoted text that starts at text[pos] (a '"'), undoing what
/// AppendQuoted with ControlBytes::Hex wrote; `pos` then stands after the
/// closing quote. On a fault, nullopt and the reason: "unknown escape \q",
/// "bad \x escape" or "unterminated quoted text".
std::optional<std::string> ReadQuoted(std::string_view text, std::size_t& pos, std::string& reason);

/// A text between single quotes in a message longer than this is cut.
inline constexpr std::size_t kMaxShownQuote = 200;

/// A message fit for one line of a terminal or log: control bytes (a NUL
/// included, which would end the text for a C reader) written as \n, \t,
/// \xHH; a text quoted in it ('...') longer than kMaxShownQuote bytes cut to
/// its start, with its length ("'xxxx...' (10485760 bytes)"), so a huge bad
/// token is never echoed whole.
std::string Printable(std::string_view message);

}  // namespace cd
