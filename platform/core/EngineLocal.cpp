#include "platform/core/EngineLocal.h"

#include <atomic>

namespace cd {
constinit thread_local RunState* RunState::current_ = nullptr;

RunState& RunState::ThreadOwn() {
  thread_local RunState own;
  return own;
}

RunState::~RunState() {
  Clear();
  // A thread's own state goes when the thread ends; what the thread reads
  // after (another thread-local's destructor) finds no objects.
  if (Object::table_ == &objects_) Object::table_ = &detail::kNoObjects;
}

RunState* RunState::MakeCurrent(RunState* state) {
  RunState* was = current_;
  current_ = state;
  Object::table_ = &Current().objects();
  return was;
}

std::size_t RunState::NewSlot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void* RunState::Make(std::size_t slot, void* (*make)(), void (*destroy)(void*)) {
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  void* piece = make();
  slots_[slot] = {piece, destroy};
  made_.push_back(slot);
  return piece;
}

void RunState::Clear() {
  while (!made_.empty()) {
    std::size_t slot = made_.back();
    made_.pop_back();
    Slot s = slots_[slot];
    slots_[slot] = {};
    s.destroy(s.piece);
  }
}

}  // namespace cd
