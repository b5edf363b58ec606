#pragma once
// A parsed data file as a small read-only tree. Every node keeps the line and
// column it was written at, so that any reader can name the place of a bad
// value. Nodes live in one arena owned by the DataDocument: a DataNode is a
// plain handle, valid while its document is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace cd {

/// A position in a data file, 0-based as the parser counts; -1 when the node
/// has none (the empty document, a key that is absent).
struct DataMark {
  int line = -1;
  int column = -1;
  bool is_null() const { return line < 0; }
};

namespace detail {
enum class DataKind : std::uint8_t { Null, Scalar, Sequence, Map };

struct DataNodeData {
  DataKind kind = DataKind::Null;
  bool quoted = false;  // written in quotes (or tagged '!'): always text
  int line = -1;
  int column = -1;
  const char* text = "";
  std::uint32_t length = 0;
  // Sequences: `count` elements. Maps: `count` pairs, key then value. An alias
  // points at the node of its anchor.
  const DataNodeData* const* items = nullptr;
  std::uint32_t count = 0;
};
}  // namespace detail

class DataNode {
 public:
  DataNode() = default;
  explicit DataNode(const detail::DataNodeData* data) : d_(data) {}

  /// False for a key a map does not have or an element past a list's end.
  bool IsDefined() const { return d_ != nullptr; }
  explicit operator bool() const { return IsDefined(); }
  /// `~`, `null` and a missing value are null; "null" in quotes is text.
  bool IsNull() const { return d_ && d_->kind == detail::DataKind::Null; }
  bool IsScalar() const { return d_ && d_->kind == detail::DataKind::Scalar; }
  bool IsSequence() const { return d_ && d_->kind == detail::DataKind::Sequence; }
  bool IsMap() const { return d_ && d_->kind == detail::DataKind::Map; }
  bool IsQuoted() const { return d_ && d_->quoted; }

  /// The text of a scalar; empty for anything else.
  std::string_view Scalar() const { return IsScalar() ? std::string_view(d_->text, d_->length) : std::string_view(); }
  DataMark Mark() const { return d_ ? DataMark{d_->line, d_->column} : DataMark{}; }

  /// Elements of a list, pairs of a map, 0 for anything else.
  std::size_t size() const { return d_ && d_->kind >= detail::DataKind::Sequence ? d_->count : 0; }
  /// An element of a list (undefined past its end or on anything else).
  DataNode operator[](std::size_t index) const;
  /// The value of a map's key, the first if the key is repeated (undefined if
  /// absent or on anything else).
  DataNode operator[](std::string_view key) const;

  /// Numbers and booleans read the way the scene files have always been read:
  /// whole numbers in decimal, 0x hex or 0 octal; floats with .inf and .nan;
  /// y/yes/true/on and n/no/false/off in lower, upper or capitalised case.
  /// False (and `out` untouched) unless the node is a scalar of that kind.
  bool AsInt(int& out) const;
  bool AsFloat(float& out) const;
  bool AsBool(bool& out) const;

  class Iterator;
  Iterator begin() const;
  Iterator end() const;

 private:
  const detail::DataNodeData* d_ = nullptr;
};

/// What a range-for over a node gives: a list's element, or a map's pair
/// as `first` (the key) and `second` (the value).
struct DataItem : DataNode {
  DataNode first;
  DataNode second;
};

class DataNode::Iterator {
 public:
  Iterator(const detail::DataNodeData* node, std::size_t index) : node_(node), index_(index) {}
  DataItem operator*() const;
  Iterator& operator++() {
    ++index_;
    return *this;
  }
  bool operator!=(const Iterator& other) const { return index_ != other.index_; }

 private:
  const detail::DataNodeData* node_;
  std::size_t index_;
};

inline DataNode::Iterator DataNode::begin() const { return {d_, 0}; }
inline DataNode::Iterator DataNode::end() const { return {d_, size()}; }

/// The tree of one parsed file; owns every node of it.
class DataDocument {
 public:
  DataDocument();
  ~DataDocument();
  DataDocument(DataDocument&&) noexcept;
  DataDocument& operator=(DataDocument&&) noexcept;
  DataDocument(const DataDocument&) = delete;
  DataDocument& operator=(const DataDocument&) = delete;

  /// The document's top node: null without a mark for an empty file.
  DataNode root() const { return DataNode(root_); }

  // For the parser that fills the document.
  detail::DataNodeData* NewNode();
  /// `count` nodes side by side, for a parser that hands them out itself.
  detail::DataNodeData* NewNodes(std::size_t count);
  const detail::DataNodeData** NewItems(std::size_t count);
  const char* CopyText(const char* text, std::size_t length);
  void SetRoot(const detail::DataNodeData* root) { root_ = root; }

 private:
  struct Arena;
  std::unique_ptr<Arena> arena_;
  const detail::DataNodeData* root_;
};

}  // namespace cd
