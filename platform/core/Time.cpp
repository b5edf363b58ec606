/*
 * Changes the current engine's clock in place, so an engine must exist.
 */
#include "platform/core/Time.h"

#include <string>

#include "platform/core/Log.h"

namespace cd::Time {

void setTimeScale(float scale) {
  // Negated so that NaN, too, becomes 0.
  if (!(scale >= 0.0f)) {
    Log::Warning("time scale " + std::to_string(scale) + " is below 0; using 0");
    scale = 0.0f;
  }
  detail::Clock().timeScale = scale;
}

}  // namespace cd::Time
