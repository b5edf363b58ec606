// Where the ghost stands at a moment of race time: the recording's frames at
// their own frame time, blended in between, held at both ends.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "replay/GhostPlayback.h"

namespace {

using cd::Quaternion;
using cd::Vector3;
using cd::replay::GhostFrame;
using cd::replay::GhostSample;
using cd::replay::GhostTrack;
using cd::replay::SampleGhost;

constexpr float kDt = 0.1f;

// Three frames along +z, turning about y; "Run" then "Jump".
GhostTrack Track() {
  // The frames stand at 0, 0.1 and 0.2 seconds. Each sample holds position, rotation, an index
  // into the state names and the clip time.
  GhostTrack t;
  t.dt = kDt;
  t.states = {"Run", "Jump"};
  t.samples = {{{0, 0, 0}, Quaternion::Euler(0, 0, 0), 0, 0.2f},
               {{0, 0, 1}, Quaternion::Euler(0, 40, 0), 0, 0.4f},
               {{0, 2, 3}, Quaternion::Euler(0, 80, 0), 1, 0.0f}};
  return t;
}

// At 0.05 s the clip time blends to (0.2 + 0.4) / 2 = 0.3. At 0.15 s position and yaw still blend,
// to (0, 1, 2) and 60 degrees, but the state changes from 0 to 1 between those frames. Clip times
// of different states cannot be mixed, so the earlier state and its 0.4 stay.
TEST(GhostPlayback, ShowsEachFrameAtItsTimeBlendsBetweenAndHoldsBothEnds) {
  struct Case {
    const char* what;
    double raceTime;
    Vector3 position;
    float yaw;
    int state;
    float normalizedTime;
  };
  const Case cases[] = {
      {"before the tap", -1.0, {0, 0, 0}, 0, 0, 0.2f},
      {"at the tap", 0.0, {0, 0, 0}, 0, 0, 0.2f},
      {"a frame in", kDt, {0, 0, 1}, 40, 0, 0.4f},
      {"halfway through a frame of one state: clip time moves on", kDt * 0.5, {0, 0, 0.5f}, 20, 0, 0.3f},
      {"halfway into a new state: the earlier pose holds", kDt * 1.5, {0, 1, 2}, 60, 0, 0.4f},
      {"the last frame", kDt * 2, {0, 2, 3}, 80, 1, 0.0f},
      {"long after the end", 100.0, {0, 2, 3}, 80, 1, 0.0f},
  };
  const GhostTrack track = Track();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GhostFrame f = SampleGhost(track, c.raceTime);
    EXPECT_NEAR(Vector3::Distance(f.position, c.position), 0.0f, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(f.rotation, Quaternion::Euler(0, c.yaw, 0)), 0.0f, 0.1f);
    EXPECT_EQ(f.state, c.state);
    EXPECT_NEAR(f.normalizedTime, c.normalizedTime, 1e-5f);
  }
}

TEST(GhostPlayback, FrameTimesSummedInFloatsLandOnTheirOwnFrameNotABlend) {
  GhostTrack track;
  track.dt = 1.0f / 60.0f;
  for (int i = 0; i < 2000; ++i) track.samples.push_back({{0, 0, static_cast<float>(i)}, {}, -1, 0});
  double raceTime = 0.0;
  for (int i = 1; i < 2000; ++i) {
    // The float step is widened to double and summed, so the total can drift slightly from i times
    // the step. The exact comparison below fails if such a drift yields a blend of two frames,
    // such as 99.9999 in place of 100.
    raceTime += track.dt;
    ASSERT_EQ(SampleGhost(track, raceTime).position.z, static_cast<float>(i)) << "frame " << i;
  }
}

TEST(GhostPlayback, OddTracksGiveAPlaceNotACrash) {
  GhostTrack empty;
  EXPECT_EQ(SampleGhost(empty, 1.0).position, Vector3());

  GhostTrack t = Track();
  // The track names two states, so only 0 and 1 are valid. An index on either side of that range
  // comes back as -1, and a clip time that is NaN as 0.
  t.samples[0].state = 7;  // past the end of the state names
  t.samples[1].state = -3;
  t.samples[0].normalizedTime = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(SampleGhost(t, 0.0).state, -1);
  EXPECT_EQ(SampleGhost(t, 0.0).normalizedTime, 0.0f);
  EXPECT_EQ(SampleGhost(t, kDt).state, -1);

  // None of these steps can turn a race time into a frame number. With a valid step, 5.0 s would
  // be past the end and give (0, 2, 3), so the zero position shows that the last frame was not
  // taken.
  for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    t.dt = dt;
    EXPECT_EQ(SampleGhost(t, 5.0).position, Vector3()) << "dt " << dt;
  }
}

}  // namespace
