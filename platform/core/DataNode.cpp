#include "platform/core/DataNode.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace cd {
namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllOf(std::string_view s, bool (*test)(char)) {
  for (char c : s) {
    if (!test(c)) return false;
  }
  return true;
}

// "true", "TRUE" and "True" are booleans; "tRUE" is not.
bool IsFlexibleCase(std::string_view s) {
  if (s.empty() || AllOf(s, IsLower)) return true;
  return IsUpper(s[0]) && (AllOf(s.substr(1), IsLower) || AllOf(s.substr(1), IsUpper));
}

bool EqualsLowered(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = IsUpper(s[i]) ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Trailing blanks are allowed after a number (a quoted "5 "), nothing else.
bool OnlySpaceFrom(const char* p, const char* end) {
  for (; p != end; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\v' && *p != '\f' && *p != '\r') return false;
  }
  return true;
}

// The slow, complete reading: what a C++ stream with its base left open
// makes of the text (hex, octal, the exponent forms). The fast paths below
// take the plain decimal forms that make up nearly all data and leave every
// other text to this.
template <class T>
bool StreamRead(std::string_view text, T& out) {
  std::stringstream stream{std::string(text)};
  stream.unsetf(std::ios::dec);
  T v{};
  if ((stream >> std::noskipws >> v) && (stream >> std::ws).eof()) {
    out = v;
    return true;
  }
  return false;
}

// Where a plain decimal number starts (past a '+', which the stream also
// takes); nullptr if the text cannot be one (a second sign, letters, nothing).
const char* DecimalStart(const char* p, const char* end) {
  bool plus = p != end && *p == '+';
  if (plus) ++p;
  const char* digits = (!plus && p != end && *p == '-') ? p + 1 : p;
  if (digits == end || !(IsDigit(*digits) || *digits == '.')) return nullptr;
  return p;
}

}  // namespace

DataNode DataNode::operator[](std::size_t index) const {
  if (!IsSequence() || index >= d_->count) return DataNode();
  return DataNode(d_->items[index]);
}

DataNode DataNode::operator[](std::string_view key) const {
  if (!IsMap()) return DataNode();
  for (std::uint32_t i = 0; i < d_->count; ++i) {
    const detail::DataNodeData* k = d_->items[2 * i];
    if (k->kind == detail::DataKind::Scalar && std::string_view(k->text, k->length) == key) {
      return DataNode(d_->items[2 * i + 1]);
    }
  }
  return DataNode();
}

bool DataNode::AsInt(int& out) const {
  if (!IsScalar()) return false;
  std::string_view s = Scalar();
  const char* end = s.data() + s.size();
  const char* start = DecimalStart(s.data(), end);
  if (start) {
    const char* digits = *start == '-' ? start + 1 : start;
    // A leading 0 means octal to a stream: "010" is 8.
    bool octal = *digits == '0' && digits + 1 != end && IsDigit(digits[1]);
    int v = 0;
    auto [ptr, ec] = std::from_chars(start, end, v);
    if (!octal && ec == std::errc() && OnlySpaceFrom(ptr, end)) {
      out = v;
      return true;
    }
  }
  return StreamRead(s, out);
}

bool DataNode::AsFloat(float& out) const {
  if (!IsScalar()) return false;
  std::string_view s = Scalar();
  const char* end = s.data() + s.size();
  // from_chars rounds correctly, as the stream's strtof does; it would also
  // take "inf" and "nan", which the files spell .inf and .nan.
  if (const char* start = DecimalStart(s.data(), end)) {
    float v = 0;
    auto [ptr, ec] = std::from_chars(start, end, v, std::chars_format::general);
    if (ec == std::errc() && OnlySpaceFrom(ptr, end)) {
      out = v;
      return true;
    }
  }
  if (StreamRead(s, out)) return true;
  if (s == ".inf" || s == ".Inf" || s == ".INF" || s == "+.inf" || s == "+.Inf" || s == "+.INF") {
    out = std::numeric_limits<float>::infinity();
    return true;
  }
  if (s == "-.inf" || s == "-.Inf" || s == "-.INF") {
    out = -std::numeric_limits<float>::infinity();
    return true;
  }
  if (s == ".nan" || s == ".NaN" || s == ".NAN") {
    out = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  return false;
}

bool DataNode::AsBool(bool& out) const {
  if (!IsScalar()) return false;
  std::string_view s = Scalar();
  if (!IsFlexibleCase(s)) return false;
  static constexpr std::string_view kNames[][2] = {{"y", "n"}, {"yes", "no"}, {"true", "false"}, {"on", "off"}};
  for (const auto& name : kNames) {
    if (EqualsLowered(s, name[0])) {
      out = true;
      return true;
    }
    if (EqualsLowered(s, name[1])) {
      out = false;
      return true;
    }
  }
  return false;
}

DataItem DataNode::Iterator::operator*() const {
  DataItem item;
  if (node_->kind == detail::DataKind::Map) {
    item.first = DataNode(node_->items[2 * index_]);
    item.second = DataNode(node_->items[2 * index_ + 1]);
  } else {
    static_cast<DataNode&>(item) = DataNode(node_->items[index_]);
  }
  return item;
}

// Nodes, item lists and text of one document, in blocks that never move.
struct DataDocument::Arena {
  static constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<std::byte[]>> blocks;
  std::byte* next = nullptr;
  std::size_t left = 0;

  void* Allocate(std::size_t size, std::size_t align) {
    std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next) % align) % align;
    if (!next || pad + size > left) {
      std::size_t blockSize = std::max(kBlock, size + align);
      // Left uninitialised, as make_unique_for_overwrite would (which the web's libc++ lacks).
      blocks.push_back(std::unique_ptr<std::byte[]>(new std::byte[blockSize]));
      next = blocks.back().get();
      left = blockSize;
      pad = (align - reinterpret_cast<std::uintptr_t>(next) % align) % align;
    }
    std::byte* p = next + pad;
    next = p + size;
    left -= pad + size;
    return p;
  }
};

namespace {
const detail::DataNodeData kEmptyDocument{};
}  // namespace

DataDocument::DataDocument() : arena_(std::make_unique<Arena>()), root_(&kEmptyDocument) {}
DataDocument::~DataDocument() = default;
DataDocument::DataDocument(DataDocument&&) noexcept = default;
DataDocument& DataDocument::operator=(DataDocument&&) noexcept = default;

detail::DataNodeData* DataDocument::NewNode() {
  return new (arena_->Allocate(sizeof(detail::DataNodeData), alignof(detail::DataNodeData))) detail::DataNodeData;
}

detail::DataNodeData* DataDocument::NewNodes(std::size_t count) {
  auto* nodes = static_cast<detail::DataNodeData*>(
      arena_->Allocate(count * sizeof(detail::DataNodeData), alignof(detail::DataNodeData)));
  for (std::size_t i = 0; i < count; ++i) new (nodes + i) detail::DataNodeData;
  return nodes;
}

const detail::DataNodeData** DataDocument::NewItems(std::size_t count) {
  if (count == 0) return nullptr;
  return static_cast<const detail::DataNodeData**>(
      arena_->Allocate(count * sizeof(const detail::DataNodeData*), alignof(const detail::DataNodeData*)));
}

const char* DataDocument::CopyText(const char* text, std::size_t length) {
  if (length == 0) return "";
  char* copy = static_cast<char*>(arena_->Allocate(length, 1));
  std::memcpy(copy, text, length);
  return copy;
}

}  // namespace cd
