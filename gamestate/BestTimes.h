#pragma once
// Each level's best race time (game time from the tap to the hero crossing
// the finish first), kept in the settings store so it outlives the game.
// Only won races count: a lost race never reached the line in front.

#include <optional>
#include <string>

namespace BestTimes {

/// The settings key of a level's best time.
std::string Key(int level);
/// The level's best time, if it has one worth showing.
std::optional<float> Of(int level);
/// Keeps `seconds` as the level's best when there is none yet or it beats the
/// stored one. Returns whether it did.
bool Offer(int level, float seconds);
/// Forgets the best times of levels 1..levelCount.
void Forget(int levelCount);
/// The result panel's line: "BEST 30.80 s", or "" without a best time.
std::string Line(std::optional<float> seconds);

}  // namespace BestTimes
