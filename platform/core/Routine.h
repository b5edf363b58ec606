#pragma once
// Resumable routines on C++20 coroutines. A routine is a member function of a
// component returning Routine; inside it, co_await one of the waits below.
//
//   cd::Routine Finish::Wait() {
//     co_await cd::WaitForSeconds(2.0f);
//     winPanel->SetActive(true);
//   }
//   ...
//   StartRoutine(Wait());
//
// g++ 12 note: do not co_await in the same expression as a capturing lambda;
// build the lambda first.

#include <cstddef>
#include <cstdint>
#include <exception>
#include "platform/core/Coroutine.h"

namespace cd {

namespace detail {
// Coroutine frames come from per-thread free lists of a few sizes, so that a
// routine started mid-race (a climb, a jump, a finish) reuses the frame of an
// earlier one instead of going to the heap every time.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
/// Fills this thread's free lists up to `perSize` frames of every size up to
/// `upToBytes`, so that the first routines of a race (several climbs at once)
/// find frames waiting instead of growing the lists mid-race.
void ReserveRoutineFrames(std::size_t perSize, std::size_t upToBytes);
}  // namespace detail

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame };

struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0.0;        // game time to resume at (Seconds)
    long long frame = 0;       // frame in which the routine suspended
    std::exception_ptr error;  // thrown out of the routine's body

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Hands the coroutine to the caller (the scheduler); this becomes empty.
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

/// Resumes after the given seconds of game time (scaled by the time scale),
/// and never in the frame in which it was awaited.
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes in the routine phase of the next frame.
struct WaitForNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes at the end of this frame, after rendering.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace cd
