#include "platform/core/Routine.h"

#include <new>
#include <utility>

#include "platform/core/Engine.h"

namespace cd {

namespace detail {
namespace {

constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kPooledClasses = 32;  // frames up to 2 KiB; larger ones go to the heap each time

struct FreeFrame {
  FreeFrame* next;
};

// Frames kept for reuse; returned to the heap when the thread ends.
struct FramePool {
  FreeFrame* free[kPooledClasses] = {};
  ~FramePool() {
    for (FreeFrame*& head : free) {
      while (head) ::operator delete(std::exchange(head, head->next));
    }
  }
};

thread_local FramePool t_frames;

std::size_t SizeClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  std::size_t sizeClass = SizeClass(size);
  if (sizeClass == 0 || sizeClass > kPooledClasses) return ::operator new(size);
  FreeFrame*& head = t_frames.free[sizeClass - 1];
  if (!head) return ::operator new(sizeClass* kFrameGrain);
  return std::exchange(head, head->next);
}

void ReserveRoutineFrames(std::size_t perSize, std::size_t upToBytes) {
  for (std::size_t sizeClass = 1; sizeClass <= kPooledClasses && sizeClass * kFrameGrain <= upToBytes; ++sizeClass) {
    FreeFrame*& head = t_frames.free[sizeClass - 1];
    std::size_t kept = 0;
    for (FreeFrame* f = head; f && kept < perSize; f = f->next) ++kept;
    for (; kept < perSize; ++kept) head = new (::operator new(sizeClass* kFrameGrain)) FreeFrame{head};
  }
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  std::size_t sizeClass = SizeClass(size);
  if (sizeClass == 0 || sizeClass > kPooledClasses) {
    ::operator delete(frame);
    return;
  }
  FreeFrame*& head = t_frames.free[sizeClass - 1];
  head = new (frame) FreeFrame{head};
}

}  // namespace detail

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// The waits only record what they wait for; the scheduler decides when to
// resume. Nothing is resumed or destroyed from inside await_suspend.
void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  TimeState& t = Engine::Get().time();
  auto& p = h.promise();
  p.wait = WaitKind::Seconds;
  p.until = t.time + static_cast<double>(seconds);
  p.frame = t.frameCount;
}

void WaitForNextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::NextFrame;
  p.frame = Engine::Get().time().frameCount;
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::EndOfFrame;
  p.frame = Engine::Get().time().frameCount;
}

}  // namespace cd
