#include "app/SessionRecorder.h"

#include <cstdlib>
#include <filesystem>

#include "app/LevelCheckpoint.h"
#include "gamestate/BestTimes.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "platform/console/Console.h"
#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/input/ScriptedInput.h"
#include "replay/ReplayFolder.h"

namespace cd::app {

SessionRecorder::SessionRecorder(const Options& options, std::string dataDir)
    : o_(options),
      dataDir_(std::move(dataDir)),
      events_(std::make_shared<std::vector<std::pair<long long, InputEvent>>>()) {
  events_->reserve(kReservedEvents);
  frameTimes_.reserve(4096);
}

SessionRecorder::~SessionRecorder() = default;

void SessionRecorder::NoteSettings() {
  std::string text, reason;
  if (!DataFile::Read(Settings::FilePath(), text, reason)) text.clear();
  settings_ = replay::ReadSettingsText(text);
  // Whether there is an ad app key decides what the ad network does; the key
  // itself is a secret, and a recording is a file players pass around. So is
  // the console's entry code (kept hashed, unless a player wrote it by hand).
  for (replay::RecordedSetting& s : settings_) {
    const bool secret = s.key == "AdAppKey" || s.key == Console::kEntryCodeSetting;
    if (secret && s.type == "string" && !s.value.empty()) s.value = "(set)";
  }
}

void SessionRecorder::Connect() {
  auto previous = InputService::Recorder();
  InputService::SetRecorder([previous, events = events_](long long frame, const InputEvent& e) {
    if (previous) previous(frame, e);
    events->emplace_back(frame, e);
  });
}

void SessionRecorder::AfterFrame(float dt) {
  if (++sessionFrames_ == 1) firstDt_ = dt;
  ++frames_;
  // Files are resolved only while scenes load, so a race frame finds none new.
  if (DataFile::FilesResolved().size() > firstTexts_.size()) KeepNewDataFiles();
  if (frameTimes_.empty() || frameTimes_.back().dt != dt) frameTimes_.push_back({0, dt});
  ++frameTimes_.back().count;

  GameAssets* scene = GameAssets::Instance.get();
  if (scene && levelScene_.get() != scene) {
    levelScene_ = cd::Ref<GameAssets>(scene);
    LevelLoaded();
  }
  const RaceFollower::Step step = race_.AfterFrame(dt);
  if (step.started) StartRace();
  if (step.outcome) FinishRace(*step.outcome);
}

void SessionRecorder::LevelLoaded() {
  // The session's first race keeps the session from its first frame (its
  // start, with the options, is what a replay needs); a later one starts at
  // its load when nothing the checkpoint lacks is under way, and otherwise
  // keeps everything since the last cut, which replays whole.
  if (!raceFinished_) return;
  std::optional<replay::Checkpoint> checkpoint = TakeCheckpoint(Engine::Get(), sessionFrames_, firstDt_);
  if (!checkpoint) return;
  checkpoint_ = std::move(checkpoint);
  checkpointLevel_ = GameManager::Instance ? GameManager::Instance->LevelNumber() : 1;
  NoteSettings();
  events_->clear();
  frameTimes_.clear();
  frames_ = 0;
}

void SessionRecorder::KeepNewDataFiles() {
  const std::vector<std::string>& files = DataFile::FilesResolved();
  for (std::size_t i = firstTexts_.size(); i < files.size(); ++i) {
    std::string text, reason;
    if (!DataFile::Read(files[i], text, reason)) text.clear();
    firstTexts_.push_back(std::move(text));
  }
}

void SessionRecorder::StartRace() {
  level_ = GameManager::Instance ? GameManager::Instance->LevelNumber() : 0;
  bestBefore_ = BestTimes::Of(level_);
}

replay::RaceRecording SessionRecorder::Recording(const RaceOutcome& outcome, std::string& changed) const {
  replay::RaceRecording r;
  r.game = replay::CurrentGame();
  r.level = level_ > 0 ? level_ : 1;
  r.startLevel = o_.level;
  r.scene = o_.scene;
  r.checkpoint = checkpoint_;
  if (checkpoint_) {
    // A replay boots into the level that loaded there, which may be an
    // earlier race's when the session was not idle at this race's load.
    r.startLevel = checkpointLevel_;
    r.scene.clear();
  }
  r.mode = o_.headless ? "headless" : (o_.offscreen ? "offscreen" : "window");
  r.autopilot = o_.autoplay;
  r.seed = o_.autopilotSeed;
  r.noise = o_.autopilotNoise;
  r.width = o_.width;
  r.height = o_.height;
  r.safeArea = o_.safeArea;
  r.audio = o_.audio;
  r.ads = o_.ads;
  r.adFill = o_.adFill;
  r.adLatency = o_.adLatency;
  r.adFail = o_.adFail;
  const char* key = std::getenv("CITYDASH_AD_APP_KEY");
  r.adKey = key && *key;
  r.settings = settings_;
  const std::filesystem::path assets(o_.assetsDir);
  const std::vector<std::string>& files = DataFile::FilesResolved();
  changed.clear();
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string text, reason;
    if (!DataFile::Read(files[i], text, reason)) text.clear();
    r.dataFiles.push_back(
        {std::filesystem::path(files[i]).lexically_relative(assets).generic_string(), replay::DataFileHash(text), 0});
    if (changed.empty() && i < firstTexts_.size() && text != firstTexts_[i]) changed = r.dataFiles.back().path;
  }
  r.frames = frames_;
  r.frameTimes = frameTimes_;
  r.input.reserve(events_->size());
  for (const auto& [frame, event] : *events_) r.input.push_back(FormatInputEvent(frame, event));
  r.outcome = {outcome.result, outcome.raceSeconds, outcome.nextLevel};
  r.track = race_.track().Track();
  return r;
}

void SessionRecorder::FinishRace(const RaceOutcome& outcome) {
  raceFinished_ = true;
  std::optional<float> best = BestTimes::Of(level_);
  const bool newBest = best && best != bestBefore_;
  std::string changed;
  replay::RaceRecording recording = Recording(outcome, changed);
  // A replay runs on the files as they are now from its first frame; a
  // session whose data changed under it could not be repeated, and a file
  // that claims otherwise would only fail later, with a wrong reason.
  if (!changed.empty()) {
    Log::Warning("the race was not recorded: '" + changed +
                 "' changed during the session, so a replay could not repeat it");
    return;
  }
  std::string reason;
  switch (replay::SaveRace(recording, dataDir_, newBest, reason)) {
    case replay::SaveResult::Saved: break;
    case replay::SaveResult::NotRecorded: Log::Warning("the race was not recorded: " + reason); break;
    case replay::SaveResult::BestNotKept:
      Log::Warning("the race was recorded, but not kept as the level's best run: " + reason);
      break;
  }
}

}  // namespace cd::app
