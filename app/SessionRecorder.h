#pragma once
// Records a session of the game for `citydash replay`: the options and
// settings it started with, every frame's time and the input it received
// from its first frame, and of each race the hero's track. When a race's
// result appears, its recording goes to the data folder's replays/, and to
// the level's best run when the race set a new best time. A recording holds
// the session from its first frame, or, for a race whose level loaded after
// an earlier race with nothing under way that a checkpoint cannot hold
// (LevelCheckpoint.h), from that load: what came before is dropped then, so
// a long session's memory and recordings stay the size of one race. Nothing
// it does reaches the run: no log line, no trace line, no input, unless a
// recording cannot be written.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/RaceFollower.h"
#include "platform/core/Object.h"
#include "platform/input/InputEvents.h"
#include "replay/RaceRecording.h"

class GameAssets;

namespace cd::app {

class SessionRecorder {
 public:
  /// Input events a session keeps before its storage first grows.
  static constexpr std::size_t kReservedEvents = 16384;

  SessionRecorder(const Options& options, std::string dataDir);
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  /// Once the settings store points at its folder: the settings as the
  /// session finds them.
  void NoteSettings();
  /// Once the session's own input hooks are in place: hears every input
  /// event from now on (after any --record file does).
  void Connect();
  /// After each frame, with the frame time it ran.
  void AfterFrame(float dt);

 private:
  void StartRace();
  /// At the end of a frame a level scene loaded in.
  void LevelLoaded();
  void FinishRace(const RaceOutcome& outcome);
  /// `changed`: the first data file whose bytes are no longer those the
  /// session first read (a hot reload, an edit between two loads of a
  /// scene); "" for none.
  replay::RaceRecording Recording(const RaceOutcome& outcome, std::string& changed) const;
  void KeepNewDataFiles();

  const Options& o_;
  std::string dataDir_;
  std::vector<replay::RecordedSetting> settings_;
  std::vector<replay::FrameTimes> frameTimes_;
  long long frames_ = 0;  // frames since the recording's start
  long long sessionFrames_ = 0;
  float firstDt_ = 0.0f;
  std::optional<replay::Checkpoint> checkpoint_;
  int checkpointLevel_ = 0;  // the level that loaded at the checkpoint
  cd::Ref<GameAssets> levelScene_;
  bool raceFinished_ = false;  // a race of this session has shown its result
  // Of each of DataFile::FilesResolved(), its bytes when the session first
  // read it (the game's come to about 300 KB). Kept rather than hashed: the
  // finish reads and hashes every file for the recording anyway, and a
  // comparison of bytes costs a fraction of a second hash.
  std::vector<std::string> firstTexts_;
  // Shared with the input service's hook, which may outlive this object by
  // an engine's shutdown.
  std::shared_ptr<std::vector<std::pair<long long, InputEvent>>> events_;

  RaceFollower race_;
  int level_ = 0;
  std::optional<float> bestBefore_;
};

}  // namespace cd::app
