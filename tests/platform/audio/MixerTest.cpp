// The mixer, sample by sample: volumes, mute, pause, loops, pitch and clipping.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/PlaySound.h"
#include "platform/audio/detail/Mixer.h"

namespace {

using cd::audio_detail::Mixer;
using cd::audio_detail::SoundData;

std::shared_ptr<const SoundData> Sound(std::vector<std::int16_t> samples) {
  auto s = std::make_shared<SoundData>();
  s->samples = std::move(samples);
  return s;
}

std::vector<std::int16_t> Mix(Mixer& m, int count) {
  // The buffer starts out filled with 123, so a sample that Mix leaves unwritten or merely adds to
  // shows up in the comparison.
  std::vector<std::int16_t> out(static_cast<std::size_t>(count), 123);
  m.Mix(out.data(), count);
  return out;
}

using Samples = std::vector<std::int16_t>;

TEST(Mixer, VoicesAddUpScaledByTheirVolumeAndTheMasterAndEnd) {
  Mixer m;
  m.SetMasterVolume(0.5f);
  m.Play(Sound({1000, 2000, 3000}), 1.0f, 1.0f, false);
  m.Play(Sound({400, 400}), 0.5f, 1.0f, false);
  // First sample: (1000 * 1.0 + 400 * 0.5) * 0.5 = 600. From the third on only the longer sound is
  // left, then silence.
  EXPECT_EQ(Mix(m, 5), (Samples{600, 1100, 1500, 0, 0}));
  EXPECT_EQ(m.voiceCount(), 0) << "one-shot voices are dropped once played out";
}

TEST(Mixer, MutedVoicesKeepTheirPlaceAndPausedOnesHoldIt) {
  Mixer m;
  int music = m.Play(Sound({1, 2, 3, 4, 5, 6}), 1.0f, 1.0f, true);
  m.SetMuted(true);
  // Muted voices still advance, here by two samples, so the next ones heard are 3 and 4.
  EXPECT_EQ(Mix(m, 2), (Samples{0, 0}));
  m.SetMuted(false);
  EXPECT_EQ(Mix(m, 2), (Samples{3, 4})) << "unmuting resumes where the music would be";
  m.SetPaused(true);
  EXPECT_EQ(Mix(m, 3), (Samples{0, 0, 0}));
  m.SetPaused(false);
  EXPECT_EQ(Mix(m, 4), (Samples{5, 6, 1, 2})) << "a pause holds the position; a loop wraps";
  EXPECT_TRUE(m.IsPlaying(music));
  m.Stop(music);
  EXPECT_EQ(Mix(m, 2), (Samples{0, 0}));
}

TEST(Mixer, PitchResamplesAndLoudSumsClip) {
  Mixer m;
  m.Play(Sound({0, 100, 200, 300, 400}), 1.0f, 2.0f, false);
  // At pitch 2 the voice reads positions 0, 2 and 4 and is then past the end.
  EXPECT_EQ(Mix(m, 4), (Samples{0, 200, 400, 0}));
  m.Play(Sound({0, 100}), 1.0f, 0.5f, false);
  // The positions are 0, 0.5, 1 and 1.5. The last lies between 100 and the silence after the end,
  // hence 50.
  EXPECT_EQ(Mix(m, 4), (Samples{0, 50, 100, 50})) << "half speed interpolates between neighbours";
  m.Play(Sound({30000, -30000}), 1.0f, 1.0f, false);
  m.Play(Sound({30000, -30000}), 1.0f, 1.0f, false);
  // The sums of 60000 and -60000 are held at the 16-bit limits instead of wrapping round to the
  // other sign.
  EXPECT_EQ(Mix(m, 2), (Samples{32767, -32768}));
}

TEST(Mixer, EmptySoundsAndOutOfRangeSettingsAreHarmless) {
  Mixer m;
  // 0 is the id for "nothing was started".
  EXPECT_EQ(m.Play(nullptr, 1.0f, 1.0f, false), 0);
  EXPECT_EQ(m.Play(Sound({}), 1.0f, 1.0f, true), 0);
  m.SetMasterVolume(7.0f);
  EXPECT_FLOAT_EQ(m.masterVolume(), 1.0f);
  m.Play(Sound({100}), -3.0f, 0.0f, false);
  EXPECT_EQ(Mix(m, 2), (Samples{0, 0}));
}

// A call within chainWindow of the one before moves on to the next variant, up to chain. The gaps
// of 1.5 s lead to jump3, the next call stays there, and the gap of 2.5 s from 5.0 to 7.5 starts
// again at jump1.
TEST(PlaySound, PadsInARowClimbThroughTheVariantsThenStartAgain) {
  cd::PlaySound b;
  b.sound = "jump";
  b.chain = 3;
  b.chainWindow = 2.0f;
  struct Case {
    double time;
    const char* expected;
  } cases[] = {{1.0, "jump1"}, {2.5, "jump2"}, {4.0, "jump3"}, {5.0, "jump3"}, {7.5, "jump1"}, {8.0, "jump2"}};
  for (const Case& c : cases) EXPECT_EQ(b.NextName(c.time), c.expected) << "at t=" << c.time;
  // Without a chain the plain name is used, with no number added.
  b.chain = 0;
  EXPECT_EQ(b.NextName(8.5), "jump");
}

}  // namespace
