#include "platform/core/detail/BlockYaml.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace cd::detail {
namespace {

// Thrown from anywhere inside the reader: the text needs libyaml.
struct GiveUp {};

// Far below DataFile::kMaxNesting, so that a file near that limit goes to
// libyaml, which reports it; and the reader's recursion stays shallow.
constexpr int kMaxDepth = 200;

// libyaml forgets a possible key 1,024 characters after it starts; a key
// anywhere near that long is left to it.
constexpr std::ptrdiff_t kMaxKeyLength = 1000;

bool IsFlowIndicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

bool IsNullWord(const char* text, std::size_t length) {
  switch (length) {
    case 0: return true;
    case 1: return text[0] == '~';
    case 4: {
      std::string_view s(text, 4);
      return s == "null" || s == "Null" || s == "NULL";
    }
    default: return false;
  }
}

// What a plain scalar may not start with (YAML's indicators); '-' may when a
// number or a word follows it.
constexpr auto kIndicators = [] {
  std::array<bool, 256> indicators{};
  for (unsigned char c : std::string_view("-?:,[]{}#&*!|>'\"%@`")) indicators[c] = true;
  return indicators;
}();

// The characters that end a run of a plain scalar's text in block context
// (then looked at one by one), the text's terminating NUL among them.
constexpr auto kBlockStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'\0', '\n', ' ', ':'}) stops[c] = true;
  return stops;
}();

// The same inside brackets.
constexpr auto kFlowStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'\0', '\n', ' ', ':', ',', '[', ']', '{', '}'}) stops[c] = true;
  return stops;
}();

// Nodes are taken from the document this many at a time.
constexpr std::size_t kNodeChunk = 64;

// One scalar as found in the text, before it becomes a node.
struct Scanned {
  int line = 0;
  int column = 0;
  const char* text = nullptr;
  std::size_t length = 0;
  bool quoted = false;
  bool isKey = false;  // followed by ": " (or ':' at the end of the line)
};

class BlockReader {
 public:
  // The scanning loops stop on the NUL every std::string keeps after its
  // characters rather than test for the end at every byte.
  explicit BlockReader(const std::string& text) : source_(text) {}

  DataDocument Read() {
    if (source_.size() >= std::numeric_limits<std::uint32_t>::max()) throw GiveUp{};
    begin_ = p_ = lineStart_ = source_.data();
    end_ = begin_ + source_.size();
    if (!OnlyPlainCharacters()) throw GiveUp{};
    SkipToContent();
    if (!atEnd_) {
      const DataNodeData* root = BlockNode();
      // Something less indented than the root after it.
      if (!atEnd_) throw GiveUp{};
      doc_.SetRoot(root);
    }
    return std::move(doc_);
  }

 private:
  // Printable ASCII and line feeds only: tabs, carriage returns, control
  // characters and anything past ASCII (where libyaml counts columns in
  // characters, not bytes) go to libyaml.
  bool OnlyPlainCharacters() const {
    // Written to vectorise: no early exit, no branches.
    unsigned char bad = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(begin_);
    std::size_t size = static_cast<std::size_t>(end_ - begin_);
    for (std::size_t i = 0; i < size; ++i) {
      unsigned char c = bytes[i];
      bad |= static_cast<unsigned char>(((c < 0x20) & (c != '\n')) | (c >= 0x7f));
    }
    return bad == 0;
  }

  int Column() const { return static_cast<int>(p_ - lineStart_); }
  bool AtLineEnd() const { return p_ == end_ || *p_ == '\n' || *p_ == '#'; }
  bool BlankOrEndAt(const char* q) const { return q == end_ || *q == ' ' || *q == '\n'; }
  bool IsSequenceEntry() const { return p_ != end_ && *p_ == '-' && BlankOrEndAt(p_ + 1); }

  // Indentation comes in runs: eight characters at a time, the first that is
  // not a space found from the bits that differ; one by one near the end (up
  // to the terminating NUL at the latest).
  void SkipSpaces() {
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020u;
    static_assert(std::endian::native == std::endian::little, "the first character is the lowest byte");
    while (end_ - p_ >= 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, p_, 8);
      if (std::uint64_t differ = eight ^ kEightSpaces) {
        p_ += std::countr_zero(differ) / 8;
        return;
      }
      p_ += 8;
    }
    while (*p_ == ' ') ++p_;
  }

  void StartLine(const char* next) {
    p_ = next;
    lineStart_ = next;
    ++line_;
  }

  // From the start of a line to the first character of the next line with
  // content, past blank lines and comments; sets indent_, or atEnd_.
  void SkipToContent() {
    for (;;) {
      SkipSpaces();
      if (p_ == end_) {
        atEnd_ = true;
        return;
      }
      if (*p_ == '#') {
        p_ = static_cast<const char*>(std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_)));
        if (!p_) {
          p_ = end_;
          atEnd_ = true;
          return;
        }
      }
      if (*p_ == '\n') {
        StartLine(p_ + 1);
        continue;
      }
      indent_ = Column();
      // Document markers, directives' end and the like.
      if (indent_ == 0 && end_ - p_ >= 3 && (std::memcmp(p_, "---", 3) == 0 || std::memcmp(p_, "...", 3) == 0)) {
        throw GiveUp{};
      }
      return;
    }
  }

  // After a node that ends its line: a comment, then the next line.
  void EndLine() {
    SkipSpaces();
    if (p_ != end_ && *p_ == '#') {
      // libyaml takes "'a'#b" as a comment; YAML does not.
      if (p_[-1] != ' ') throw GiveUp{};
      const void* lf = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
      p_ = lf ? static_cast<const char*>(lf) : end_;
    }
    if (p_ == end_) {
      atEnd_ = true;
      return;
    }
    if (*p_ != '\n') throw GiveUp{};
    StartLine(p_ + 1);
    SkipToContent();
  }

  void Enter() {
    if (++depth_ > kMaxDepth) throw GiveUp{};
  }

  DataNodeData* NewNode(DataKind kind, int line, int column) {
    if (spare_ == spareEnd_) {
      spare_ = doc_.NewNodes(kNodeChunk);
      spareEnd_ = spare_ + kNodeChunk;
    }
    DataNodeData* node = spare_++;
    node->kind = kind;
    node->line = line;
    node->column = column;
    return node;
  }

  // The children gathered since `first` become the node's items.
  const DataNodeData* Close(DataNodeData* node, std::size_t first) {
    std::size_t count = items_.size() - first;
    const DataNodeData** items = doc_.NewItems(count);
    std::copy(items_.begin() + static_cast<std::ptrdiff_t>(first), items_.end(), items);
    items_.resize(first);
    node->items = items;
    node->count = static_cast<std::uint32_t>(node->kind == DataKind::Map ? count / 2 : count);
    --depth_;
    return node;
  }

  const DataNodeData* ScalarNode(const Scanned& s) {
    if (!s.quoted && IsNullWord(s.text, s.length)) return NewNode(DataKind::Null, s.line, s.column);
    DataNodeData* node = NewNode(DataKind::Scalar, s.line, s.column);
    node->text = doc_.CopyText(s.text, s.length);
    node->length = static_cast<std::uint32_t>(s.length);
    node->quoted = s.quoted;
    return node;
  }

  // --- Block context -------------------------------------------------------

  // At the first character of a line with content: a list or a map there.
  const DataNodeData* BlockNode() {
    if (IsSequenceEntry()) return BlockSequence(false);
    return BlockMapping();
  }

  // At the first key, which is at the map's column; later keys start lines
  // at that column.
  const DataNodeData* BlockMapping() {
    Enter();
    int indent = Column();
    DataNodeData* node = NewNode(DataKind::Map, line_, indent);
    std::size_t first = items_.size();
    for (;;) {
      Scanned key = BlockScalar();
      if (!key.isKey) throw GiveUp{};
      items_.push_back(ScalarNode(key));
      items_.push_back(MappingValue(indent));
      if (atEnd_ || indent_ < indent) break;
      // A deeper line would continue a scalar; a list entry here is an error.
      if (indent_ > indent || IsSequenceEntry()) throw GiveUp{};
    }
    return Close(node, first);
  }

  // Just past a key's colon.
  const DataNodeData* MappingValue(int indent) {
    int line = line_;
    int column = Column();
    SkipSpaces();
    if (!AtLineEnd()) {
      const DataNodeData* value = InlineValue();
      EndLine();
      return value;
    }
    EndLine();
    if (!atEnd_ && indent_ > indent) return BlockNode();
    // A list may sit at its key's own column.
    if (!atEnd_ && indent_ == indent && IsSequenceEntry()) return BlockSequence(true);
    return NewNode(DataKind::Null, line, column);  // nothing: null, just past the colon
  }

  // At the first entry's '-'. A list at its key's column (`indentless`) ends
  // at the first line there that is not an entry: the map goes on.
  const DataNodeData* BlockSequence(bool indentless) {
    Enter();
    int indent = Column();
    DataNodeData* node = NewNode(DataKind::Sequence, line_, indent);
    std::size_t first = items_.size();
    for (;;) {
      ++p_;  // the '-'
      items_.push_back(SequenceEntry(indent));
      if (atEnd_ || indent_ < indent) break;
      if (indent_ > indent) throw GiveUp{};
      if (!IsSequenceEntry()) {
        if (indentless) break;
        throw GiveUp{};
      }
    }
    return Close(node, first);
  }

  // Just past an entry's '-'.
  const DataNodeData* SequenceEntry(int indent) {
    int line = line_;
    int column = Column();
    SkipSpaces();
    if (AtLineEnd()) {
      EndLine();
      if (!atEnd_ && indent_ > indent) return BlockNode();
      return NewNode(DataKind::Null, line, column);  // nothing: null, just past the '-'
    }
    // "- - a" and "- key: value" open a list or a map at this column.
    if (IsSequenceEntry()) return BlockSequence(false);
    if (KeyAhead()) return BlockMapping();
    const DataNodeData* value = InlineValue();
    EndLine();
    return value;
  }

  bool KeyAhead() {
    if (*p_ == '[' || *p_ == '{') return false;
    const char* at = p_;
    bool isKey = BlockScalar().isKey;
    p_ = at;
    return isKey;
  }

  // A value that ends its line: a scalar or a one-line flow list or map.
  const DataNodeData* InlineValue() {
    if (*p_ == '[' || *p_ == '{') return Flow();
    Scanned s = BlockScalar();
    if (s.isKey) throw GiveUp{};  // "a: b: c"
    return ScalarNode(s);
  }

  // A one-line scalar in block context, or a key with its colon.
  Scanned BlockScalar() {
    Scanned s{line_, Column()};
    if (*p_ == '\'' || *p_ == '"') {
      Quoted(s);
      if (p_ != end_ && *p_ == ':' && BlankOrEndAt(p_ + 1)) {
        s.isKey = true;
        ++p_;
        if (Column() - s.column > kMaxKeyLength) throw GiveUp{};
      } else if (!BlankOrEndAt(p_)) {
        throw GiveUp{};
      }
      return s;
    }
    if (!PlainStart()) throw GiveUp{};
    const char* start = p_;
    const char* q = p_;
    for (;; ++q) {
      while (!kBlockStops[static_cast<unsigned char>(*q)]) ++q;
      if (q == end_ || *q == '\n') break;
      if (*q == ':' && BlankOrEndAt(q + 1)) {
        s.isKey = true;
        break;
      }
      if (*q == ' ' && q[1] == '#') break;  // a comment
    }
    const char* last = q;
    while (last[-1] == ' ') --last;
    if (s.isKey && (last != q || q - start > kMaxKeyLength)) throw GiveUp{};  // "a : b", or a key too long
    s.text = start;
    s.length = static_cast<std::size_t>(last - start);
    p_ = s.isKey ? q + 1 : last;
    return s;
  }

  bool PlainStart() const {
    char c = *p_;
    if (c == '-') return p_ + 1 != end_ && (std::isalnum(static_cast<unsigned char>(p_[1])) || p_[1] == '.');
    return c != ' ' && c != '\n' && !kIndicators[static_cast<unsigned char>(c)];
  }

  // At the opening quote; ends just past the closing one, on the same line.
  void Quoted(Scanned& s) {
    s.quoted = true;
    char quote = *p_++;
    const char* start = p_;
    bool copied = false;  // the text needed unescaping into text_
    for (;;) {
      const char* q = start;
      while (q != end_ && *q != quote && *q != '\n' && !(quote == '"' && *q == '\\')) ++q;
      if (q == end_ || *q == '\n') throw GiveUp{};  // runs onto the next line
      if (*q == quote && !(quote == '\'' && q + 1 != end_ && q[1] == '\'')) {
        if (!copied) {
          s.text = start;
          s.length = static_cast<std::size_t>(q - start);
        } else {
          text_.append(start, q);
          s.text = text_.data();
          s.length = text_.size();
        }
        p_ = q + 1;
        return;
      }
      if (!copied) text_.clear();
      copied = true;
      text_.append(start, q);
      if (*q == '\'') {  // '' in single quotes
        text_ += '\'';
        start = q + 2;
        continue;
      }
      if (q + 1 == end_) throw GiveUp{};
      text_ += Escaped(q[1]);
      start = q + 2;
    }
  }

  // The common escapes of double quotes; the rest (\x, \u, \N, a line
  // break...) are left to libyaml.
  static char Escaped(char c) {
    switch (c) {
      case '0': return '\0';
      case 'a': return '\a';
      case 'b': return '\b';
      case 't': return '\t';
      case 'n': return '\n';
      case 'v': return '\v';
      case 'f': return '\f';
      case 'r': return '\r';
      case 'e': return '\x1b';
      case ' ': return ' ';
      case '"': return '"';
      case '/': return '/';
      case '\\': return '\\';
      default: throw GiveUp{};
    }
  }

  // --- Flow context: [a, b] and {x: 1, y: 2} on one line -------------------

  // At the '[' or '{'; ends just past the closing bracket.
  const DataNodeData* Flow() {
    Enter();
    bool map = *p_ == '{';
    char close = map ? '}' : ']';
    DataNodeData* node = NewNode(map ? DataKind::Map : DataKind::Sequence, line_, Column());
    std::size_t first = items_.size();
    ++p_;
    SkipSpaces();
    if (p_ != end_ && *p_ == close) {
      ++p_;
      return Close(node, first);
    }
    for (;;) {
      if (map) {
        if (p_ == end_ || *p_ == '[' || *p_ == '{') throw GiveUp{};
        Scanned key = FlowScalar();
        if (!key.isKey) throw GiveUp{};  // {a, b}: keys without values
        items_.push_back(ScalarNode(key));
        SkipSpaces();
      }
      items_.push_back(FlowItem());
      SkipSpaces();
      if (p_ == end_) throw GiveUp{};
      if (*p_ == close) {
        ++p_;
        return Close(node, first);
      }
      if (*p_ != ',') throw GiveUp{};
      ++p_;
      SkipSpaces();
      if (p_ == end_ || *p_ == close) throw GiveUp{};  // [a, ]
    }
  }

  const DataNodeData* FlowItem() {
    if (p_ == end_) throw GiveUp{};
    if (*p_ == '[' || *p_ == '{') return Flow();
    Scanned s = FlowScalar();
    if (s.isKey) throw GiveUp{};  // [a: b] is a map inside the list
    return ScalarNode(s);
  }

  // A scalar inside brackets, or a key of a flow map with its colon.
  Scanned FlowScalar() {
    Scanned s{line_, Column()};
    if (*p_ == '\'' || *p_ == '"') {
      Quoted(s);
      if (end_ - p_ >= 2 && p_[0] == ':' && p_[1] == ' ') {
        s.isKey = true;
        ++p_;
        if (Column() - s.column > kMaxKeyLength) throw GiveUp{};
      } else if (p_ == end_ || !(*p_ == ' ' || *p_ == ',' || *p_ == ']' || *p_ == '}')) {
        throw GiveUp{};
      }
      return s;
    }
    if (!PlainStart()) throw GiveUp{};
    const char* start = p_;
    const char* q = p_;
    for (;; ++q) {
      while (!kFlowStops[static_cast<unsigned char>(*q)]) ++q;
      if (q == end_ || *q == '\n') throw GiveUp{};  // runs onto the next line
      if (IsFlowIndicator(*q)) break;
      if (*q == ':') {
        if (q + 1 == end_ || q[1] != ' ') throw GiveUp{};
        s.isKey = true;
        break;
      }
      if (*q == ' ' && q[1] == '#') throw GiveUp{};
    }
    const char* last = q;
    while (last[-1] == ' ') --last;
    if (s.isKey && (last != q || q - start > kMaxKeyLength)) throw GiveUp{};
    s.text = start;
    s.length = static_cast<std::size_t>(last - start);
    p_ = s.isKey ? q + 1 : last;
    return s;
  }

  const std::string& source_;
  const char* begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  const char* lineStart_ = nullptr;
  int line_ = 0;
  int indent_ = 0;  // column of the current line's first character
  bool atEnd_ = false;
  int depth_ = 0;
  DataDocument doc_;
  DataNodeData* spare_ = nullptr;  // nodes taken from the document, not yet used
  DataNodeData* spareEnd_ = nullptr;
  std::vector<const DataNodeData*> items_;  // children of the open nodes, innermost last
  std::string text_;                        // the last quoted scalar that needed unescaping
};

}  // namespace

std::optional<DataDocument> ReadBlockYaml(const std::string& text) {
  try {
    return BlockReader(text).Read();
  } catch (const GiveUp&) {
    return std::nullopt;
  }
}

}  // namespace cd::detail
