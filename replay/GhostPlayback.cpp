#include "replay/GhostPlayback.h"

#include <algorithm>
#include <cmath>

namespace cd::replay {
namespace {

// Race time is a sum of float frame times: i frames of dt may add up to a
// hair under i * dt, which must still show sample i, not a blend of i - 1.
constexpr double kSnap = 1e-4;

GhostFrame FrameOf(const GhostSample& s, int stateCount) {
  GhostFrame f;
  f.position = s.position;
  f.rotation = s.rotation;
  f.state = s.state >= 0 && s.state < stateCount ? s.state : -1;
  f.normalizedTime = std::isfinite(s.normalizedTime) ? s.normalizedTime : 0.0f;
  return f;
}

}  // namespace

GhostFrame SampleGhost(const GhostTrack& track, double raceTime) {
  const auto count = static_cast<long long>(track.samples.size());
  if (count == 0) return {};
  const int states = static_cast<int>(track.states.size());
  double at = track.dt > 0.0f && std::isfinite(track.dt) && raceTime > 0.0 ? raceTime / track.dt : 0.0;
  double whole = std::floor(at + kSnap);
  if (whole >= static_cast<double>(count - 1)) return FrameOf(track.samples.back(), states);
  const auto i = static_cast<std::size_t>(whole);
  const float t = static_cast<float>(std::max(0.0, at - whole));
  GhostFrame a = FrameOf(track.samples[i], states);
  if (t <= 0.0f) return a;
  GhostFrame b = FrameOf(track.samples[i + 1], states);
  a.position = Vector3::Lerp(a.position, b.position, t);
  a.rotation = Quaternion::Lerp(a.rotation, b.rotation, t);
  // Within one pass of a state the clip time moves on; across a change of
  // state (or a restart) the earlier sample's pose holds until the next one.
  if (a.state == b.state && b.normalizedTime >= a.normalizedTime)
    a.normalizedTime += (b.normalizedTime - a.normalizedTime) * t;
  return a;
}

}  // namespace cd::replay
