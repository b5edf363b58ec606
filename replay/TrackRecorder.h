#pragma once
// Samples the hero once a race frame into a GhostTrack. Storage for a long
// race is reserved up front, so a race frame's sample never allocates (only
// a race past that length, or an animator state's first use, may).

#include "platform/core/GameObject.h"
#include "replay/GhostTrack.h"

namespace cd {
class Animator;
}

namespace cd::replay {

class TrackRecorder {
 public:
  /// Races up to this many frames record without a heap allocation.
  static constexpr std::size_t kReservedSamples = 60u * 60u * 10u;

  TrackRecorder();

  /// Forgets the samples of an earlier race, keeping the storage.
  void Clear();
  /// The hero where it is now, playing the animator's current state (none
  /// without an animator), after a frame of `dt` seconds.
  void Add(const GameObject& hero, const Animator* animator, float dt);

  /// The samples so far, with their frame time: the frames' own when they
  /// were all alike, else their mean.
  GhostTrack Track() const;
  std::size_t size() const { return track_.samples.size(); }

 private:
  int StateIndex(const std::string& state);

  GhostTrack track_;
  bool uniform_ = true;
  double spanned_ = 0.0;  // seconds from the first sample to the last
};

}  // namespace cd::replay
