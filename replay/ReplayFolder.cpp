#include "replay/ReplayFolder.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/DataFolder.h"
#include "platform/core/FileReplace.h"

namespace cd::replay {
namespace fs = std::filesystem;
namespace {

bool Digits(std::string_view text, std::size_t count) {
  return text.size() >= count && std::all_of(text.begin(), text.begin() + static_cast<long>(count),
                                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The kept best run is replaced only by a faster run of the same level:
// another game on this folder may have kept a better one since this race
// began. A best file that does not read (or is not a won race) is replaced.
bool BeatsKeptBest(const RaceRecording& recording, const std::string& bestPath) {
  std::string ignored;
  std::optional<RaceRecording> kept = Read(bestPath, ignored, GameVersions::Any);
  if (!kept || kept->outcome.result != "YOU WIN" || !(kept->outcome.raceSeconds > 0.0)) return true;
  return recording.outcome.raceSeconds < kept->outcome.raceSeconds;
}

// A new race file, under a name no other file has: link() takes the name or
// finds it taken in one step, so two games finishing in the same millisecond
// both keep theirs.
bool WriteRaceFile(const std::string& text, const fs::path& folder, std::chrono::system_clock::time_point when,
                   std::string& reason) {
  const std::string base = RaceFileName(when);
  for (int n = 1; n < 1000; ++n) {
    std::string name = base;
    if (n > 1) name.insert(name.size() - kFileSuffix.size(), "-" + std::to_string(n));
    const std::string path = (folder / name).string();
    bool taken = false;
    if (CreateNewFile(path, DataFolder::TempPath(path), text, DataFolder::kFileMode, reason, taken) !=
        ReplaceResult::Failed)
      return true;
    if (!taken) return false;
  }
  reason = "every name for a race file of " + base + " is taken";
  return false;
}

// The oldest of our race files beyond the ones to keep; everything else in
// the folder (best runs, a player's own files, folders) stays.
void RemoveOldRaces(const fs::path& folder) {
  std::vector<std::string> races;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (IsRaceFileName(name) && entry.is_regular_file(ec) && !entry.is_symlink(ec)) races.push_back(name);
  }
  std::sort(races.begin(), races.end());
  for (std::size_t i = 0; i + kKeptRaces < races.size(); ++i) ::unlink((folder / races[i]).c_str());
}

}  // namespace

std::string RaceFileName(std::chrono::system_clock::time_point when) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  time_t seconds = static_cast<time_t>(ms / 1000);
  tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[64];
  std::snprintf(buf, sizeof buf, "race-%04d%02d%02d-%02d%02d%02d-%03d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return buf + std::string(kFileSuffix);
}

bool IsRaceFileName(std::string_view name) {
  // race-YYYYMMDD-HHMMSS-mmm[-N].cdreplay
  if (!name.starts_with("race-") || !name.ends_with(kFileSuffix)) return false;
  name.remove_prefix(5);
  name.remove_suffix(kFileSuffix.size());
  if (!Digits(name, 8) || name.size() < 19 || name[8] != '-' || !Digits(name.substr(9), 6) || name[15] != '-' ||
      !Digits(name.substr(16), 3))
    return false;
  name.remove_prefix(19);
  if (name.empty()) return true;
  return name.size() >= 2 && name[0] == '-' && Digits(name.substr(1), name.size() - 1);
}

SaveResult SaveRace(const RaceRecording& recording, const std::string& dataDir, bool newBest, std::string& reason,
                    std::chrono::system_clock::time_point when) {
  const fs::path folder = ReplayFolder(dataDir);
  if (!DataFolder::Make(folder.string(), reason)) return SaveResult::NotRecorded;
  // Temporary files of games killed while writing.
  DataFolder::SweepTemps(folder.string());
  const std::string text = Format(recording);
  if (!WriteRaceFile(text, folder, when, reason)) return SaveResult::NotRecorded;
  RemoveOldRaces(folder);
  if (!newBest) return SaveResult::Saved;
  // Compared and replaced under the folder's lock, so that of two games
  // keeping a best run at once the faster one stays.
  DataFolder::Lock lock(folder.string());
  const std::string bestPath = BestRecordingPath(dataDir, recording.level);
  if (!BeatsKeptBest(recording, bestPath)) return SaveResult::Saved;
  if (ReplaceFile(bestPath, DataFolder::TempPath(bestPath), text, DataFolder::kFileMode, reason) ==
      ReplaceResult::Failed)
    return SaveResult::BestNotKept;
  return SaveResult::Saved;
}

}  // namespace cd::replay
