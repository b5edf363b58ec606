#include "platform/core/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/Errors.h"
#include "platform/core/detail/BlockYaml.h"

namespace cd::DataFile {
namespace fs = std::filesystem;
namespace {

// Closes the descriptor on every way out of Read.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct Resolved {
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
};

Resolved& resolved() { return EngineLocal<Resolved>(); }

void NoteResolved(const std::string& fullPath) {
  Resolved& r = resolved();
  if (r.seen.insert(fullPath).second) r.paths.push_back(fullPath);
}

// libyaml's events into a DataDocument, with the file's limits checked on
// the way. Aliases share their anchor's node rather than copying it, so their
// cost only shows when a reader walks the tree: the budget counts the nodes
// each alias stands for, or a few kilobytes of anchors of anchors would make
// the loader build millions of objects.
class TreeBuilder {
 public:
  TreeBuilder(const std::string& text, const std::string& shownFile, DataDocument& doc)
      : text_(text), shownFile_(shownFile), doc_(doc) {
    yaml_parser_initialize(&parser_);
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  ~TreeBuilder() { yaml_parser_delete(&parser_); }
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  // Reads the first document; later ones are never looked at.
  void Run() {
    for (;;) {
      Event event(parser_);
      if (!event.ok) ThrowParserError();
      switch (event.e.type) {
        case YAML_SCALAR_EVENT: Scalar(event.e); break;
        case YAML_SEQUENCE_START_EVENT:
          Open(event.e, detail::DataKind::Sequence, event.e.data.sequence_start.anchor);
          break;
        case YAML_MAPPING_START_EVENT: Open(event.e, detail::DataKind::Map, event.e.data.mapping_start.anchor); break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: Close(); break;
        case YAML_ALIAS_EVENT: Alias(event.e); break;
        case YAML_DOCUMENT_END_EVENT:
        case YAML_STREAM_END_EVENT: return;
        default: break;
      }
    }
  }

 private:
  // One parser event, freed on every way out.
  struct Event {
    explicit Event(yaml_parser_t& parser) : ok(yaml_parser_parse(&parser, &e) != 0) {}
    ~Event() {
      if (ok) yaml_event_delete(&e);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    yaml_event_t e{};
    bool ok;
  };

  struct Anchor {
    const detail::DataNodeData* node;
    long long size;  // -1 while the anchored node is still open: an alias to it now would be a cycle
  };

  struct OpenNode {
    detail::DataNodeData* node;
    std::size_t firstItem;
    long long firstNode;
    Anchor* anchor;  // its anchor, or nullptr
  };

  [[noreturn]] void Fail(int line, int column, const std::string& reason) {
    throw DataError(DataError::Where{shownFile_, line + 1, column + 1}, reason);
  }

  [[noreturn]] void ThrowParserError() {
    std::string reason = parser_.problem ? parser_.problem : "the file does not parse";
    // The reader names a byte offset, not a line.
    if (parser_.error == YAML_READER_ERROR) FailAtOffset(parser_.problem_offset, reason);
    if (parser_.context) {
      reason += " (" + std::string(parser_.context) + " that starts at line " +
                std::to_string(parser_.context_mark.line + 1) + ")";
    }
    // At the end of the text the parser counts one line more than a file
    // without a final newline has: point just past its last character.
    if (parser_.problem_mark.index >= text_.size()) FailAtOffset(text_.size(), reason);
    Fail(static_cast<int>(parser_.problem_mark.line), static_cast<int>(parser_.problem_mark.column), reason);
  }

  [[noreturn]] void FailAtOffset(std::size_t offset, const std::string& reason) {
    std::string_view before(text_.data(), std::min(offset, text_.size()));
    std::size_t lineStart = before.rfind('\n');
    int line = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    int column = static_cast<int>(lineStart == std::string_view::npos ? before.size() : before.size() - lineStart - 1);
    Fail(line, column, reason);
  }

  detail::DataNodeData* NewNode(const yaml_event_t& e, detail::DataKind kind) {
    detail::DataNodeData* node = doc_.NewNode();
    node->kind = kind;
    node->line = static_cast<int>(e.start_mark.line);
    node->column = static_cast<int>(e.start_mark.column);
    return node;
  }

  void Attach(const detail::DataNodeData* node) {
    if (open_.empty()) {
      doc_.SetRoot(node);
    } else {
      items_.push_back(node);
    }
  }

  Anchor* Define(const unsigned char* name, const detail::DataNodeData* node, long long size) {
    if (!name) return nullptr;
    auto [it, added] = anchors_.try_emplace(reinterpret_cast<const char*>(name), Anchor{node, size});
    if (!added) it->second = {node, size};  // a later anchor of the same name takes over from there on
    return &it->second;
  }

  void Scalar(const yaml_event_t& e) {
    const auto& s = e.data.scalar;
    std::string_view value(reinterpret_cast<const char*>(s.value), s.length);
    // Untagged plain ~, null and nothing at all are null; "null" in quotes is text.
    bool plain = s.style == YAML_PLAIN_SCALAR_STYLE && !s.tag;
    bool null = plain && (value.empty() || value == "~" || value == "null" || value == "Null" || value == "NULL");
    detail::DataNodeData* node = NewNode(e, null ? detail::DataKind::Null : detail::DataKind::Scalar);
    if (!null) {
      node->text = doc_.CopyText(value.data(), value.size());
      node->length = static_cast<std::uint32_t>(value.size());
      const char* tag = reinterpret_cast<const char*>(s.tag);
      node->quoted = tag ? std::string_view(tag) == "!" : s.style != YAML_PLAIN_SCALAR_STYLE;
    }
    ++nodes_;
    Define(s.anchor, node, 1);
    Attach(node);
  }

  void Open(const yaml_event_t& e, detail::DataKind kind, const unsigned char* anchor) {
    if (open_.size() >= static_cast<std::size_t>(kMaxNesting)) {
      Fail(static_cast<int>(e.start_mark.line), static_cast<int>(e.start_mark.column),
           "lists and maps nest more than " + std::to_string(kMaxNesting) + " deep");
    }
    detail::DataNodeData* node = NewNode(e, kind);
    Attach(node);
    open_.push_back({node, items_.size(), nodes_, Define(anchor, node, -1)});
    ++nodes_;
  }

  void Close() {
    OpenNode open = open_.back();
    open_.pop_back();
    std::size_t count = items_.size() - open.firstItem;
    const detail::DataNodeData** items = doc_.NewItems(count);
    std::copy(items_.begin() + static_cast<std::ptrdiff_t>(open.firstItem), items_.end(), items);
    items_.resize(open.firstItem);
    open.node->items = items;
    open.node->count = static_cast<std::uint32_t>(open.node->kind == detail::DataKind::Map ? count / 2 : count);
    // Its size, unless a later anchor of the same name has taken the name over.
    if (open.anchor && open.anchor->node == open.node) open.anchor->size = nodes_ - open.firstNode;
  }

  void Alias(const yaml_event_t& e) {
    int line = static_cast<int>(e.start_mark.line);
    int column = static_cast<int>(e.start_mark.column);
    const char* name = reinterpret_cast<const char*>(e.data.alias.anchor);
    auto it = anchors_.find(name);
    if (it == anchors_.end()) Fail(line, column, "the alias '*" + std::string(name) + "' names no anchor before it");
    const Anchor& a = it->second;
    // An alias inside its own anchor's node makes a cycle that every walk of
    // the tree would follow for ever.
    if (a.size < 0) Fail(line, column, "an alias may not refer to the node that contains it");
    nodes_ += a.size;
    aliasNodes_ += a.size;
    if (aliasNodes_ > kMaxAliasNodes) {
      Fail(line, column,
           "aliases expand to more than " + std::to_string(kMaxAliasNodes) +
               " nodes; write the data out or use a prefab");
    }
    Attach(a.node);
  }

  const std::string& text_;
  const std::string& shownFile_;
  DataDocument& doc_;
  yaml_parser_t parser_;
  std::vector<OpenNode> open_;
  std::vector<const detail::DataNodeData*> items_;  // children of the open nodes, innermost last
  std::unordered_map<std::string, Anchor> anchors_;
  long long nodes_ = 0;
  long long aliasNodes_ = 0;
};

}  // namespace

ReadStatus ReadFile(const std::string& path, std::string& text, std::string& reason, long long maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    reason = error == ENOENT ? "no such file" : std::string("cannot open: ") + std::strerror(error);
    return error == ENOENT ? ReadStatus::Missing : ReadStatus::Refused;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    reason = std::string("cannot read: ") + std::strerror(errno);
    return ReadStatus::Refused;
  }
  if (S_ISDIR(st.st_mode)) {
    reason = "is a folder, not a file";
    return ReadStatus::Refused;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "is not a regular file (a pipe, socket or device)";
    return ReadStatus::Refused;
  }
  const std::string tooLarge = "is larger than the " + std::to_string(maxBytes) + " bytes a data file may have";
  if (st.st_size > maxBytes) {
    reason = tooLarge + " (" + std::to_string(st.st_size) + " bytes)";
    return ReadStatus::Refused;
  }
  text.clear();
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::string("cannot read: ") + std::strerror(errno);
      return ReadStatus::Refused;
    }
    // A file still being written may grow past its size at the open.
    if (static_cast<long long>(text.size()) + n > maxBytes) {
      reason = tooLarge;
      text.clear();
      return ReadStatus::Refused;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return ReadStatus::Ok;
}

bool Read(const std::string& path, std::string& text, std::string& reason) {
  return ReadFile(path, text, reason) == ReadStatus::Ok;
}

bool Resolve(const std::string& root, const std::string& relativePath, std::string& fullPath, std::string& reason) {
  if (!AssetCache::IsSafeRelativePath(relativePath)) {
    reason = "paths are relative to the assets folder and may not contain '..'";
    return false;
  }
  fs::path full = fs::path(root) / relativePath;
  std::error_code ec;
  fs::path real = fs::canonical(full, ec);
  if (ec) {
    reason = "no such file";
    return false;
  }
  fs::path realRoot = fs::canonical(root, ec);
  fs::path inside = ec ? fs::path() : real.lexically_relative(realRoot);
  if (inside.empty() || *inside.begin() == "..") {
    reason = "leads outside the assets folder (through a symlink)";
    return false;
  }
  fullPath = full.string();
  NoteResolved(fullPath);
  return true;
}

const std::vector<std::string>& FilesResolved() { return resolved().paths; }

bool ReadUnder(const std::string& root, const std::string& relativePath, std::string& text, std::string& reason) {
  std::string full;
  return Resolve(root, relativePath, full, reason) && Read(full, text, reason);
}

DataDocument ParseYaml(const std::string& text, const std::string& shownFile) {
  if (std::optional<DataDocument> doc = detail::ReadBlockYaml(text)) return std::move(*doc);
  return detail::ReadYamlWithLibyaml(text, shownFile);
}

}  // namespace cd::DataFile

namespace cd::detail {

DataDocument ReadYamlWithLibyaml(const std::string& text, const std::string& shownFile) {
  DataDocument doc;
  DataFile::TreeBuilder(text, shownFile, doc).Run();
  return doc;
}

}  // namespace cd::detail
