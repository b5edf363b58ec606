/*
 * Keeps recent frame times in a ring and writes their average rate into the label. Awake sizes the
 * ring; Update stores a frame, resizing first if framesBufferShort has changed, and rewrites the
 * text when its countdown runs out. Frame times are unscaled, so slow motion does not alter the
 * reading.
 */
#include "debugpanel/FPSCounter.h"

#include <algorithm>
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

void FPSCounter::Awake() { KeepFrames(static_cast<std::size_t>(std::max(0, framesBufferShort))); }

void FPSCounter::KeepFrames(std::size_t capacity) {
  // The newest frames stay, oldest first, as many as still fit.
  std::vector<float> kept(capacity);
  std::size_t n = std::min(framesKept_, capacity);
  for (std::size_t i = 0; i < n; ++i) {
    // Skips the oldest framesKept_ - n entries. A full ring of 5 with its oldest at 3, cut to 2,
    // copies slots 1 and 2.
    kept[i] = framesShort[(framesOldest_ + framesKept_ - n + i) % framesShort.size()];
  }
  framesShort = std::move(kept);
  framesOldest_ = 0;
  framesKept_ = n;
}

void FPSCounter::Update() {
  const std::size_t capacity = static_cast<std::size_t>(std::max(0, framesBufferShort));
  if (framesShort.size() != capacity) KeepFrames(capacity);
  if (capacity > 0) {
    if (framesKept_ < capacity) {
      framesShort[(framesOldest_ + framesKept_++) % capacity] = cd::Time::unscaledDeltaTime();
    } else {
      // A full ring overwrites its oldest slot, and the one after it becomes the oldest.
      framesShort[framesOldest_] = cd::Time::unscaledDeltaTime();
      framesOldest_ = (framesOldest_ + 1) % capacity;
    }
  }
  if (_updatesLeft <= 0) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < framesKept_; ++i) sum += framesShort[(framesOldest_ + i) % capacity];
    // With no frames kept this is 0 / 0, which WholeNumber turns into an empty string.
    float fps = static_cast<float>(framesKept_) / sum;
    const std::string number = WholeNumber(fps);
    std::string& text = text_;
    text.assign(formattedString);
    static constexpr std::string_view kValue = "{value}";
    for (std::size_t at = text.find(kValue); at != std::string::npos; at = text.find(kValue, at + number.size())) {
      text.replace(at, kValue.size(), number);
    }
    counter->setText(text);
    // With updateEvery at 3 the text is rewritten every third frame; 1 or less rewrites it each
    // frame.
    _updatesLeft = updateEvery;
  }
  --_updatesLeft;
}

}  // namespace DebugPanel
