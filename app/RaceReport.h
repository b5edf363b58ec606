#pragma once
// Watches a race from outside and reports its outcome: the result panel's text,
// the race time (game time from the tap to the finish) and the new level number.

#include <optional>
#include <string>

#include "platform/core/Object.h"

class GameAssets;

namespace cd::app {

struct RaceOutcome {
  std::string result;  // "YOU WIN" or "YOU LOSE"
  double raceSeconds = 0;
  int nextLevel = 0;
};

class RaceReport {
 public:
  /// eachRace: every level scene's race is reported (a session's later races
  /// too); otherwise only the first race of the run is.
  explicit RaceReport(bool eachRace = false) : eachRace_(eachRace) {}

  /// Call once per frame. Returns the outcome in the frame the result panel
  /// appears, and nothing before or after.
  std::optional<RaceOutcome> Update();

  static std::string Format(const RaceOutcome& outcome);

  /// The tap has started the race (from the frame Update saw it in).
  bool started() const { return startTime_ >= 0; }
  /// The result is written: the race is over, its panel may still be on its way.
  bool finished() const { return finishTime_ >= 0; }

 private:
  bool eachRace_ = false;
  Ref<GameAssets> registry_;  // the level scene whose race this is
  double startTime_ = -1;
  double finishTime_ = -1;
  bool reported_ = false;
};

}  // namespace cd::app
