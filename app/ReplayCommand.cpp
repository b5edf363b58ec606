#include "app/ReplayCommand.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/Game.h"
#include "app/LevelCheckpoint.h"
#include "app/RaceReport.h"
#include "gamestate/GameAssets.h"
#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Quoted.h"

namespace cd::app {
namespace fs = std::filesystem;
namespace {

int Refuse(const std::string& reason) {
  std::fprintf(stderr, "citydash: %s\n", Printable(reason).c_str());
  return 2;
}

// The settings a replay runs on are the recording's, in a folder of its own:
// the player's own settings neither change the run nor are changed by it (a
// replayed new best is not a new best).
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "citydash-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// Options a recording decides; given with `replay` they would only mislead.
std::string ConflictingOption(const Options& o) {
  if (o.autoplay) return "--autoplay";
  if (!o.inputFile.empty()) return "--input";
  if (o.level) return "--level";
  if (!o.scene.empty()) return "--scene";
  if (o.dtGiven) return "--dt";
  if (o.frames >= 0) return "--frames";
  if (o.benchFrames > 0) return "--bench-frames";
  return {};
}

std::string Describe(const std::string& result, double seconds) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "'%s' at %.3f s", replay::OneLine(result).c_str(), seconds);
  return buf;
}

}  // namespace

ReplayPlan::ReplayPlan(replay::RaceRecording recording, std::string file, std::string assetsDir)
    : recording_(std::move(recording)), file_(std::move(file)), assetsDir_(std::move(assetsDir)) {
  for (const replay::RecordedDataFile& d : recording_.dataFiles) byPath_.emplace(d.path, &d);
  if (!recording_.frameTimes.empty()) timesLeft_ = recording_.frameTimes.front().count;
}

float ReplayPlan::NextFrameTime() {
  // Up to its level's load, a replay of a checkpoint boots as its session did.
  if (recording_.checkpoint) {
    if (!restored_) return recording_.checkpoint->bootDt;
    ++framesAfterRestore_;
  }
  const auto& times = recording_.frameTimes;
  while (timesLeft_ == 0 && timesRun_ + 1 < times.size()) timesLeft_ = times[++timesRun_].count;
  if (timesRun_ >= times.size()) return 1.0f / 60.0f;  // past the recording: the run is over anyway
  if (timesLeft_ > 0) --timesLeft_;
  return times[timesRun_].dt;
}

void ReplayPlan::AfterFrame(float dt) {
  if (recording_.checkpoint && !restored_ && GameAssets::Instance) {
    RestoreCheckpoint(*recording_.checkpoint, Engine::Get());
    restored_ = true;
  }
  race_.AfterFrame(dt);
}

bool ReplayPlan::Over() const { return restored_ && framesAfterRestore_ >= recording_.frames; }

std::unique_ptr<ScriptedInput> ReplayPlan::Input(std::vector<std::string>& errors) const {
  std::string script;
  for (const std::string& line : recording_.input) script += line + "\n";
  return ScriptedInput::Parse(script, file_, errors);
}

// The folder a race read its data from is not in its recording (a replay
// opens no path a file names), so the likeliest other cause gets a word.
constexpr const char* kOtherAssets = " (or the race ran on another --assets folder: give replay the same one)";

bool ReplayPlan::CheckData(std::string& reason) {
  // The files the run reads are the game's own, found through its build list
  // and scenes; the paths in the recording are only compared with them,
  // never opened.
  const auto& files = DataFile::FilesResolved();
  for (; filesChecked_ < files.size(); ++filesChecked_) {
    const std::string& full = files[filesChecked_];
    std::string path = fs::path(full).lexically_relative(assetsDir_).generic_string();
    auto it = byPath_.find(path);
    std::string where = file_ + ":";
    if (it == byPath_.end()) {
      reason = where + std::to_string(recording_.dataFiles.empty() ? 1 : recording_.dataFiles.front().line) +
               ": field 'data': the level now reads '" + path +
               "', which the race did not: the level changed since it was recorded" + kOtherAssets;
      return false;
    }
    std::string text, why;
    if (!DataFile::Read(full, text, why)) text.clear();
    if (replay::DataFileHash(text) != it->second->hash) {
      reason = where + std::to_string(it->second->line) + ": field 'data': '" + path +
               "' differs from the one the race was recorded on: the level changed since" + kOtherAssets;
      return false;
    }
    filesSeen_[it->second] = true;
  }
  return true;
}

bool ReplayPlan::CheckWhatTheRunDidNotSee(int levelCount, std::string& reason) const {
  const replay::RaceRecording& r = recording_;
  if (levelCount > 0 && r.level > levelCount) {
    reason = file_ + ":" + std::to_string(r.levelLine) + ": field 'level': level " + std::to_string(r.level) +
             "; the game has levels 1 to " + std::to_string(levelCount);
    return false;
  }
  // A race from its level's load reads only what that level and the boot
  // read; the session's earlier levels are listed but not needed.
  for (const replay::RecordedDataFile& d : r.dataFiles) {
    if (filesSeen_.contains(&d) || r.checkpoint) continue;
    reason =
        file_ + ":" + std::to_string(d.line) + ": field 'data': the race never read '" + replay::OneLine(d.path) + "'";
    return false;
  }
  return true;
}

namespace {

bool SameSample(const replay::GhostTrack& a, std::size_t i, const replay::GhostTrack& b) {
  const replay::GhostSample& x = a.samples[i];
  const replay::GhostSample& y = b.samples[i];
  auto state = [](const replay::GhostTrack& t, int s) -> std::string {
    return s >= 0 && static_cast<std::size_t>(s) < t.states.size() ? t.states[static_cast<std::size_t>(s)] : "";
  };
  return x.position == y.position && x.rotation == y.rotation && x.normalizedTime == y.normalizedTime &&
         state(a, x.state) == state(b, y.state);
}

}  // namespace

bool ReplayPlan::CheckTrack(std::string& reason) const {
  const replay::GhostTrack& recorded = recording_.track;
  const replay::GhostTrack ran = race_.track().Track();
  const std::size_t common = std::min(recorded.samples.size(), ran.samples.size());
  std::size_t i = 0;
  while (i < common && SameSample(ran, i, recorded)) ++i;
  if (i == common && ran.samples.size() == recorded.samples.size()) return true;
  char buf[200];
  if (i < common) {
    const Vector3 got = ran.samples[i].position, want = recorded.samples[i].position;
    std::snprintf(buf, sizeof buf,
                  "the replay's hero left the race's track at race frame %zu of %zu (%g %g %g; the race %g %g %g)",
                  i + 1, recorded.samples.size(), got.x, got.y, got.z, want.x, want.y, want.z);
  } else {
    std::snprintf(buf, sizeof buf, "the replay's hero track has %zu race frames, the race's %zu", ran.samples.size(),
                  recorded.samples.size());
  }
  reason = file_ + ": " + buf;
  return false;
}

int RunReplay(const Options& options) {
  if (std::string option = ConflictingOption(options); !option.empty())
    return Refuse(option + " does not go with replay: the recording decides it");
  std::string reason;
  std::optional<replay::RaceRecording> recording = replay::Read(options.replayFile, reason);
  if (!recording) return Refuse(reason);

  ScratchFolder settings;
  if (settings.path().empty() ||
      !WriteFile(settings.path() + "/settings.txt", replay::SettingsText(recording->settings)))
    return Refuse("cannot make a folder for the replay's settings under " + fs::temp_directory_path().string());

  Options o = options;
  const replay::RaceRecording& r = *recording;
  o.level = r.startLevel;
  o.scene = r.scene;
  // From a checkpoint, the boot's frames come first, as many as it takes
  // (the plan ends the run once the recorded frames are over); a boot that
  // never reaches the level ends the run without a result.
  constexpr long long kBootFrames = 3600;
  o.frames = r.checkpoint ? r.frames + kBootFrames : r.frames;
  o.dt = r.frameTimes.empty() ? o.dt : r.frameTimes.front().dt;
  o.width = r.width;
  o.height = r.height;
  o.safeArea = r.safeArea;
  o.audio = r.audio;
  o.ads = r.ads;
  o.adFill = r.adFill;
  o.adLatency = r.adLatency;
  o.adFail = r.adFail;
  o.dataDir = settings.path();
  // Only whether a key was set shapes the run; the key stays with its owner.
  if (r.adKey) ::setenv("CITYDASH_AD_APP_KEY", "(recorded)", 1);
  else ::unsetenv("CITYDASH_AD_APP_KEY");
  const replay::RecordedOutcome expected = r.outcome;
  auto plan = std::make_shared<ReplayPlan>(std::move(*recording), options.replayFile, o.assetsDir);
  o.replay = plan;

  RaceRecord record;
  int status = RunGame(o, record);
  if (status != 0) {
    // A refusal has said its one line; a quiet run that failed otherwise still owes its reason.
    if (status != 2 && options.quiet && !record.firstError.empty())
      std::fprintf(stderr, "citydash: %s\n", record.firstError.c_str());
    return status;
  }
  if (!plan->CheckWhatTheRunDidNotSee(record.levelCount, reason)) return Refuse(reason);
  const std::string wanted = Describe(expected.result, expected.raceSeconds);
  if (!record.outcome) {
    std::fprintf(stderr, "citydash: %s: the replay ended without a result; the race ended %s\n",
                 options.replayFile.c_str(), wanted.c_str());
    return 1;
  }
  const RaceOutcome& got = *record.outcome;
  if (got.result != expected.result || got.raceSeconds != expected.raceSeconds || got.nextLevel != expected.nextLevel) {
    std::fprintf(stderr, "citydash: %s: the replay ended %s, the race %s\n", options.replayFile.c_str(),
                 Describe(got.result, got.raceSeconds).c_str(), wanted.c_str());
    return 1;
  }
  if (!plan->CheckTrack(reason)) {
    std::fprintf(stderr, "citydash: %s\n", reason.c_str());
    return 1;
  }
  std::printf("%s\n", RaceReport::Format(got).c_str());
  return 0;
}

}  // namespace cd::app
