/*
 * Builds a ghost track frame by frame: Add appends a pose and animation state, StateIndex turns
 * the state's name into an index, and Track hands out a copy, so recording can go on afterwards.
 * Clear must come between races, or new samples would join the old ones.
 */
#include "replay/TrackRecorder.h"

#include "platform/anim/Animator.h"

namespace cd::replay {

TrackRecorder::TrackRecorder() {
  track_.samples.reserve(kReservedSamples);
  track_.states.reserve(16);
}

void TrackRecorder::Clear() {
  track_.samples.clear();
  track_.states.clear();
  uniform_ = true;
  spanned_ = 0.0;
}

int TrackRecorder::StateIndex(const std::string& state) {
  if (state.empty()) return -1;
  for (std::size_t i = 0; i < track_.states.size(); ++i) {
    if (track_.states[i] == state) return static_cast<int>(i);
  }
  track_.states.push_back(state);
  return static_cast<int>(track_.states.size()) - 1;
}

void TrackRecorder::Add(const GameObject& hero, const Animator* animator, float dt) {
  if (track_.samples.empty()) {
    track_.dt = dt;
  } else {
    uniform_ = uniform_ && dt == track_.dt;
    // The first sample's dt is left out, as n samples span n - 1 intervals: frames of 0.01, 0.02
    // and 0.03 give 0.05 over two, a mean of 0.025.
    spanned_ += dt;
  }
  GhostSample s;
  s.position = hero.position();
  s.rotation = hero.rotation();
  if (animator) {
    s.state = StateIndex(animator->currentState());
    s.normalizedTime = animator->normalizedTime();
  }
  track_.samples.push_back(s);
}

GhostTrack TrackRecorder::Track() const {
  GhostTrack out = track_;
  // A fixed-step race spans exactly dt a sample; a windowed one's frames
  // vary, and their mean keeps the ghost's finish where the hero's was.
  if (!uniform_ && out.samples.size() > 1 && spanned_ > 0)
    out.dt = static_cast<float>(spanned_ / static_cast<double>(out.samples.size() - 1));
  return out;
}

}  // namespace cd::replay
