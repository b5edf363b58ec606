#include "replay/ReplayFolder.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace cd::replay {
namespace fs = std::filesystem;
namespace {

bool Digits(std::string_view text, std::size_t count) {
  return text.size() >= count && std::all_of(text.begin(), text.begin() + static_cast<long>(count),
                                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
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

bool SaveRace(const RaceRecording& recording, const std::string& dataDir, bool newBest, std::string& reason,
              std::chrono::system_clock::time_point when) {
  const fs::path folder = ReplayFolder(dataDir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    reason = "cannot create the replay folder '" + folder.string() + "' (" + ec.message() + ")";
    return false;
  }
  // Another game finishing in the same millisecond keeps its file too.
  std::string name = RaceFileName(when);
  for (int n = 2; Exists((folder / name).string()) && n < 100; ++n) {
    name = RaceFileName(when);
    name.insert(name.size() - kFileSuffix.size(), "-" + std::to_string(n));
  }
  if (!Write(recording, (folder / name).string(), reason)) return false;
  RemoveOldRaces(folder);
  if (newBest && !Write(recording, BestRecordingPath(dataDir, recording.level), reason)) return false;
  return true;
}

}  // namespace cd::replay
