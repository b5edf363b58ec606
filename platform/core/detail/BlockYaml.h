#pragma once
// Internal to the engine: the two readers behind DataFile::ParseYaml. The
// game's data files are plain block YAML (indented maps and lists, one-line
// scalars and [a, b] / {x: 1} lists and maps); the block reader takes exactly
// that at a fraction of libyaml's cost. Whatever else it meets, or is not
// sure of, it hands back whole, and libyaml reads the file from the start:
// every error, limit and uncommon form stays libyaml's.

#include <optional>
#include <string>

#include "platform/core/DataNode.h"

namespace cd::detail {

/// The tree libyaml would build from `text`, node for node with the same
/// kinds, text, quoting and marks; nullopt when the text holds anything the
/// block reader does not take (then nothing of its attempt is kept).
std::optional<DataDocument> ReadBlockYaml(const std::string& text);

/// The complete reading through libyaml, with the errors ParseYaml reports.
DataDocument ReadYamlWithLibyaml(const std::string& text, const std::string& shownFile);

}  // namespace cd::detail
