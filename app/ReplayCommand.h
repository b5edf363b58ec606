#pragma once
// `citydash replay FILE`: runs the session a race recording describes, from
// its first frame to the frame of its result, on the recorded options,
// settings, frame times and input, and checks that it reached the recorded
// outcome along the recorded hero track. Refuses (exit 2, one line naming the
// file and line) a recording that does not read, that another game version
// made, or whose data files differ from the ones the game reads now.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/CommandLine.h"
#include "app/RaceFollower.h"
#include "platform/input/ScriptedInput.h"
#include "replay/RaceRecording.h"

namespace cd::app {

/// What the game's session needs to play a recording back.
class ReplayPlan {
 public:
  ReplayPlan(replay::RaceRecording recording, std::string file, std::string assetsDir);

  const replay::RaceRecording& recording() const { return recording_; }
  /// The next frame's time, frame after frame from the first.
  float NextFrameTime();
  /// The recorded input as an input source.
  std::unique_ptr<ScriptedInput> Input(std::vector<std::string>& errors) const;
  /// Compares the data files the run has read since the last call with the
  /// recorded ones. False, with "FILE:LINE: field 'data': ..." naming the data
  /// file, at the first one that differs or that the recording lacks.
  bool CheckData(std::string& reason);
  /// Once the run is over, with the game's level count: false with a reason
  /// naming the line for a recorded level the game does not have, or a
  /// recorded data file the run never read (the race read every one).
  bool CheckWhatTheRunDidNotSee(int levelCount, std::string& reason) const;
  /// After each frame, with the frame time it ran: puts a recording's
  /// checkpoint back once its level has loaded, and follows the hero's track.
  void AfterFrame(float dt);
  /// A recording that starts at its level's load has run all its frames.
  bool Over() const;
  /// Once the run is over: false with a reason naming the first race frame
  /// whose hero sample differs from the recorded one (or where one track
  /// ends before the other), so that a replay that reached the recorded
  /// outcome by another path does not pass.
  bool CheckTrack(std::string& reason) const;

 private:
  replay::RaceRecording recording_;
  std::string file_;
  std::string assetsDir_;
  std::unordered_map<std::string, const replay::RecordedDataFile*> byPath_;
  std::size_t filesChecked_ = 0;
  std::unordered_map<const replay::RecordedDataFile*, bool> filesSeen_;
  std::size_t timesRun_ = 0;
  long long timesLeft_ = 0;
  RaceFollower race_;
  bool restored_ = false;
  long long framesAfterRestore_ = 0;
};

/// Runs the replay command. Returns the exit status: 0 when the replay
/// reached the recorded outcome, 1 when it did not, 2 for a refused file.
int RunReplay(const Options& options);

}  // namespace cd::app
