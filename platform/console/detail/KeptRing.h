#pragma once
// The console's last N log lines and events. A deque of strings allocated for
// every line a frame logged; this ring keeps N slots from the start and
// overwrites the oldest, so a slot's string storage is reused line after line.

#include <cstddef>
#include <vector>

namespace cd::console_detail {

template <class T>
class KeptRing {
 public:
  explicit KeptRing(std::size_t capacity) : slots_(capacity) {}

  /// The slot of a new newest entry; when the ring is full it is the oldest
  /// one's, with its old value (and storage) still in it.
  T& Add() {
    if (size_ < slots_.size()) return slots_[(first_ + size_++) % slots_.size()];
    T& slot = slots_[first_];
    first_ = (first_ + 1) % slots_.size();
    return slot;
  }

  /// Entry i, oldest first.
  const T& operator[](std::size_t i) const { return slots_[(first_ + i) % slots_.size()]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return slots_.size(); }
  void clear() {
    first_ = 0;
    size_ = 0;
  }

  /// Every slot, used or not (to size their storage up front).
  std::vector<T>& slots() { return slots_; }

 private:
  std::vector<T> slots_;
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

}  // namespace cd::console_detail
