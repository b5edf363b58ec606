#pragma once
// Game time. Frame time = unscaled frame time x time scale; physics steps in
// fixed steps of scaled time, so nothing steps while the time scale is 0.
// These read the calling thread's engine's clock (RunState.h); a component may
// as well read its own engine's, `engine().time()`.

#include "platform/core/Assert.h"
#include "platform/core/RunState.h"
#include "platform/core/TimeState.h"

namespace cd::Time {
namespace detail {
inline TimeState& Clock() {
  CD_ASSERT(RunState::CurrentEngine(), "no engine exists");
  return RunState::Current().time();
}
}  // namespace detail

/// The frame time in game time; inside a physics step, the fixed step.
inline float deltaTime() {
  const TimeState& t = detail::Clock();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
inline float unscaledDeltaTime() { return detail::Clock().unscaledDeltaTime; }
inline float fixedDeltaTime() { return detail::Clock().fixedDeltaTime; }
inline float time() { return static_cast<float>(detail::Clock().time); }
inline double timeAsDouble() { return detail::Clock().time; }
inline float unscaledTime() { return static_cast<float>(detail::Clock().unscaledTime); }
inline float timeScale() { return detail::Clock().timeScale; }
/// Negative values are clamped to 0 with a warning.
void setTimeScale(float scale);
inline long long frameCount() { return detail::Clock().frameCount; }

}  // namespace cd::Time
