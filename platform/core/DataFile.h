#pragma once
// Reading the game's data files (scenes, prefabs, the build list, assets)
// the one safe way: only regular files, only inside the assets folder even
// through symlinks, never blocking on a pipe or a device, and YAML whose
// aliases cannot blow up into millions of nodes.

#include <string>
#include <vector>

#include "platform/core/DataNode.h"

namespace cd::DataFile {

/// The most nodes the aliases of one YAML document may bring in, counted as
/// the node trees they stand for (an alias of an alias counts in full).
inline constexpr long long kMaxAliasNodes = 50'000;

/// The largest file Read takes whole: the game's own data files come to
/// about 300 KB together and a ten-minute race's recording to a few MB, so a
/// file past this is a mistake or an attack, refused before it is read.
inline constexpr long long kMaxFileBytes = 32LL << 20;

enum class ReadStatus { Ok, Missing, Refused };

/// Reads a whole file of at most `maxBytes`. Refuses, with a reason, anything
/// that is not a regular file (a folder, a FIFO, a device) and a file larger
/// than the limit (also one that grows past it while being read); never
/// blocks on opening. Missing: there is no such file (reason "no such file").
ReadStatus ReadFile(const std::string& path, std::string& text, std::string& reason,
                    long long maxBytes = kMaxFileBytes);

/// ReadFile, as one yes or no.
bool Read(const std::string& path, std::string& text, std::string& reason);

/// The path of `relativePath` under `root`. Refuses, with a reason, an unsafe
/// relative path, a missing file, and a file that resolves (through
/// symlinks) to somewhere outside the root.
bool Resolve(const std::string& root, const std::string& relativePath, std::string& fullPath, std::string& reason);

/// Every path Resolve has handed out in this engine, each once, in the order
/// first resolved: the files the scenes loaded so far were made from (a hot
/// reload watches them; a race recording keeps a hash of each).
const std::vector<std::string>& FilesResolved();

/// Resolve, then Read.
bool ReadUnder(const std::string& root, const std::string& relativePath, std::string& text, std::string& reason);

/// The deepest lists and maps may nest inside each other in one file.
inline constexpr int kMaxNesting = 2'000;

/// Parses the first YAML document of `text`: plain block YAML with a reader
/// of its own, anything else with libyaml (the same tree either way). Throws
/// DataError naming `shownFile` with the line and column of a syntax error,
/// of lists and maps nested deeper than kMaxNesting, or of an alias that
/// names no anchor, goes over kMaxAliasNodes or refers to the node that
/// contains it.
DataDocument ParseYaml(const std::string& text, const std::string& shownFile);

}  // namespace cd::DataFile
