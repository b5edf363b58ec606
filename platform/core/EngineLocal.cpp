#include "platform/core/EngineLocal.h"

#include <atomic>

#include "platform/core/Assert.h"

namespace cd {
RunState RunState::kNoRun;
constinit thread_local RunState* RunState::current_ = &RunState::kNoRun;

RunState& RunState::ThreadOwn() {
  // Storage, not another "current" pointer: only current_ ever points at it.
  thread_local RunState own;
  current_ = &own;
  return own;
}

RunState::~RunState() {
  Clear();
  // A thread's own run goes when the thread ends; what the thread reads after
  // (another thread-local's destructor) finds no objects.
  if (current_ == this) current_ = &kNoRun;
}

RunState* RunState::MakeCurrent(RunState* state, Engine* engine) {
  CD_ASSERT(state != &kNoRun, "the empty run is never made current");
  RunState* was = current_ != &kNoRun ? current_ : nullptr;
  if (state) state->engine_ = engine;
  current_ = state ? state : &kNoRun;
  return was;
}

std::size_t RunState::NewSlot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void* RunState::Make(std::size_t slot, void* (*make)(), void (*destroy)(void*)) {
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  // make() may itself create other pieces and grow slots_, so the slot is indexed afresh
  // afterwards.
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
    // Emptied before destroy, so a destructor that asks for this piece gets a new one.
    slots_[slot] = {};
    s.destroy(s.piece);
  }
}

}  // namespace cd
