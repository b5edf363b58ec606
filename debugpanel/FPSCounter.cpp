/*
 * Each frame adds its length to a short buffer and the oldest entries drop out; when the countdown
 * runs out, the average rate over the buffer is written into the label.
 */
#include "debugpanel/FPSCounter.h"

#include <cmath>

#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(FPSCounter, DebugPanel_FPSCounter, "FPSCounter")

void FPSCounter::Describe(cd::TypeBuilder<FPSCounter>& t) {
  t.Field("framesBufferShort", &FPSCounter::framesBufferShort)
      .Field("updateEvery", &FPSCounter::updateEvery)
      .Field("counter", &FPSCounter::counter)
      .Field("formattedString", &FPSCounter::formattedString);
}

std::string FPSCounter::WholeNumber(float value) {
  // Frames of no length (a paused clock) give no rate rather than an infinite one.
  if (!std::isfinite(value)) return {};
  long rounded = std::lround(value);
  return rounded == 0 ? std::string() : std::to_string(rounded);
}

void FPSCounter::Update() {
  framesShort.push_back(cd::Time::unscaledDeltaTime());
  while (static_cast<int>(framesShort.size()) > framesBufferShort) framesShort.pop_front();
  // The countdown is set to updateEvery and lowered in the same frame, so 3 means frames 1, 4, 7
  // and so on.
  if (_updatesLeft <= 0) {
    float sum = 0.0f;
    for (float dt : framesShort) sum += dt;
    // Five frames of 0.02 s give 5 / 0.1 = 50.
    float fps = static_cast<float>(framesShort.size()) / sum;
    const std::string number = WholeNumber(fps);
    std::string text = formattedString;
    static constexpr std::string_view kValue = "{value}";
    // The search resumes behind the inserted number; an empty number just removes the placeholder.
    for (std::size_t at = text.find(kValue); at != std::string::npos; at = text.find(kValue, at + number.size())) {
      text.replace(at, kValue.size(), number);
    }
    counter->setText(std::move(text));
    _updatesLeft = updateEvery;
  }
  --_updatesLeft;
}

}  // namespace DebugPanel
