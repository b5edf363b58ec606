#include "platform/core/Routine.h"

#include "platform/core/Engine.h"

namespace cd {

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
