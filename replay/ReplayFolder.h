#pragma once
// The data folder's replays/: one recording a race, the last kKeptRaces kept,
// and each level's best run beside them (not counted among those).

#include <chrono>
#include <string>
#include <string_view>

#include "replay/RaceRecording.h"

namespace cd::replay {

inline constexpr int kKeptRaces = 20;

/// "race-YYYYMMDD-HHMMSS-mmm.cdreplay" of the moment (UTC): names that sort
/// as the races ran.
std::string RaceFileName(std::chrono::system_clock::time_point when);
/// A name RaceFileName makes (with an optional "-N" before the suffix):
/// the only files the folder's clean-up ever removes.
bool IsRaceFileName(std::string_view name);

enum class SaveResult {
  Saved,
  /// The race file could not be written (`reason` says why).
  NotRecorded,
  /// The race file is written; its copy as the level's best run is not.
  BestNotKept,
};

/// Keeps a finished race: written as a new race file (under a name no other
/// file has), then the oldest race files beyond kKeptRaces removed, and, when
/// `newBest` and the race is faster than the kept best run (another game on
/// the folder may have kept a faster one meanwhile), written again as the
/// level's best. A clean-up that fails is not a fault: the new file is kept
/// either way.
SaveResult SaveRace(const RaceRecording& recording, const std::string& dataDir, bool newBest, std::string& reason,
                    std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

}  // namespace cd::replay
