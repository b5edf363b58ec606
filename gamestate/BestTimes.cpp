#include "gamestate/BestTimes.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Settings.h"

namespace BestTimes {

namespace {

bool Worthy(float seconds) { return std::isfinite(seconds) && seconds > 0.0f; }

// Another game on the same data folder may have saved a better time since:
// the save keeps the faster of the two.
bool Faster(float seconds, float stored) { return !Worthy(stored) || seconds < stored; }

}  // namespace

std::string Key(int level) { return "BestTime" + std::to_string(level); }

std::optional<float> Of(int level) {
  std::string key = Key(level);
  if (!cd::Settings::HasKey(key)) return std::nullopt;
  float seconds = cd::Settings::GetFloat(key, -1.0f);
  // A hand-edited or foreign value (wrong type, nan, zero, negative) would
  // otherwise be unbeatable; it counts as no best time.
  if (!Worthy(seconds)) return std::nullopt;
  return seconds;
}

bool Offer(int level, float seconds) {
  if (!Worthy(seconds)) return false;
  return cd::Settings::SetFloatIfBetter(Key(level), seconds, Faster);
}

void Forget(int levelCount) {
  for (int level = 1; level <= levelCount; ++level) cd::Settings::DeleteKey(Key(level));
}

std::string Line(std::optional<float> seconds) {
  if (!seconds) return {};
  char buf[48];
  std::snprintf(buf, sizeof buf, "BEST %.2f s", static_cast<double>(*seconds));
  return buf;
}

}  // namespace BestTimes
