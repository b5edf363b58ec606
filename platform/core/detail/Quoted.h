#pragma once
// Internal to the engine: one quoting of text for the files it writes (the
// trace's JSON lines, the settings file), so that both escape alike.

#include <string>
#include <string_view>

namespace cd::detail {

/// How control bytes other than \n \r \t are written.
enum class ControlBytes {
  Json,  // \u00hh, as JSON wants them
  Hex,   // \xhh, DEL included (the settings file's form; stored files rely on it)
};

/// Appends text in double quotes, with \" \\ \n \r \t escaped and the other
/// control bytes as `style` says; any other byte is written as is.
void AppendQuoted(std::string& out, std::string_view text, ControlBytes style);

}  // namespace cd::detail
