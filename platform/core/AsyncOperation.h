#pragma once
// Work the engine finishes later in the frame loop. The caller keeps the
// shared handle and polls it; a routine waits for it a frame at a time:
//
//   auto op = cd::SystemInfo::UnloadUnusedAssets();
//   while (!op->isDone()) co_await cd::WaitForNextFrame{};

namespace cd {

class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  /// Called by whoever does the work; never undone.
  void MarkDone() { done_ = true; }

 private:
  bool done_ = false;
};

}  // namespace cd
