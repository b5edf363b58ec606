/*
 * Forwards each call to the one TimeState held by the engine, so no time is stored here.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cd::Time {
namespace {
TimeState& t() { return Engine::Get().time(); }
}  // namespace

float deltaTime() { return t().inFixedStep ? t().fixedDeltaTime : t().deltaTime; }
float unscaledDeltaTime() { return t().unscaledDeltaTime; }
float fixedDeltaTime() { return t().fixedDeltaTime; }
float time() { return static_cast<float>(t().time); }
double timeAsDouble() { return t().time; }
float unscaledTime() { return static_cast<float>(t().unscaledTime); }
float timeScale() { return t().timeScale; }
long long frameCount() { return t().frameCount; }

void setTimeScale(float scale) {
  // Written as a negated test so that NaN, which fails every comparison, is also replaced by 0 and
  // never becomes the time scale.
  if (!(scale >= 0.0f)) {
    Log::Warning("time scale " + std::to_string(scale) + " is below 0; using 0");
    scale = 0.0f;
  }
  t().timeScale = scale;
}

}  // namespace cd::Time
