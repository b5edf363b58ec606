#pragma once
// Follows a session's races frame by frame as the race recording sees them:
// when each starts and ends, and the hero's track from its tap to its finish.
// The session's recorder keeps what it follows; a replay compares it with
// the recorded race's.

#include <optional>

#include "app/RaceReport.h"
#include "replay/TrackRecorder.h"

namespace cd::app {

class RaceFollower {
 public:
  struct Step {
    bool started = false;                // this frame's update saw the race's tap
    std::optional<RaceOutcome> outcome;  // this frame showed its result
  };

  /// After each frame, with the frame time it ran.
  Step AfterFrame(float dt);
  /// The hero's track of the latest race.
  const replay::TrackRecorder& track() const { return track_; }

 private:
  RaceReport report_{true};
  replay::TrackRecorder track_;
};

}  // namespace cd::app
