#pragma once
// The callbacks of a rewarded video, as the caller keeps them: the ads module
// holds the caller's own list (shared, not a copy), so entries added or
// removed before the close is handled count. Entries may be empty.
//
// A change while the list is being paid out is a caller's bug: the pay-out
// notices it and stops with an error instead of running a half-moved list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Modules::Advertising {

class CallbackList {
 public:
  using Callback = std::function<void()>;

  CallbackList() = default;
  CallbackList(std::initializer_list<Callback> callbacks) : entries_(callbacks) {}

  void Add(Callback callback) {
    entries_.push_back(std::move(callback));
    ++version_;
  }
  void RemoveAt(std::size_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    ++version_;
  }
  void Clear() {
    entries_.clear();
    ++version_;
  }

  std::size_t size() const { return entries_.size(); }
  const Callback& operator[](std::size_t index) const { return entries_[index]; }
  /// Moves on with every change of the list.
  std::uint64_t version() const { return version_; }

 private:
  std::vector<Callback> entries_;
  std::uint64_t version_ = 0;
};

}  // namespace Modules::Advertising
