/*
 * Sums voices into one buffer of 16-bit output. Play adds a voice to the list, and Mix passes each
 * voice to Advance, which adds its samples to a float accumulator and tells when the voice is
 * done; the sum is then scaled, clamped and rounded. One mutex guards the voices, the volume and
 * the flags, so a change falls between two mixes. Advance takes no lock, because Mix already holds
 * the mutex and it is not recursive.
 */
#include "platform/audio/detail/Mixer.h"

#include <algorithm>
#include <cmath>

namespace cd::audio_detail {

int Mixer::Play(std::shared_ptr<const SoundData> sound, float volume, float pitch, bool loop) {
  // Advance relies on this test: with a length of 0 its fmod would give NaN.
  if (!sound || sound->samples.empty()) return 0;
  std::lock_guard lock(mutex_);
  int id = nextId_++;
  if (nextId_ <= 0) nextId_ = 1;
  voices_.push_back({id, std::move(sound), 0.0, std::clamp(volume, 0.0f, 4.0f), std::clamp(pitch, 0.25f, 4.0f), loop});
  return id;
}

void Mixer::Stop(int voice) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::StopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

bool Mixer::IsPlaying(int voice) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

int Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

void Mixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}

void Mixer::SetMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

bool Mixer::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

void Mixer::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

bool Mixer::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

// Adds the voice's next samples into acc; false once a one-shot voice is done.
bool Mixer::Advance(Voice& v, float* acc, int count) {
  const auto& s = v.sound->samples;
  const double length = static_cast<double>(s.size());
  for (int i = 0; i < count; ++i) {
    if (v.position >= length) {
      if (!v.loop) return false;
      // Keeping the fraction keeps a pitched loop in step: with 100 samples at pitch 1.5, position
      // 100.5 becomes 0.5.
      v.position = std::fmod(v.position, length);
    }
    // Linear interpolation between neighbours, so pitched voices do not buzz.
    auto index = static_cast<std::size_t>(v.position);
    double frac = v.position - static_cast<double>(index);
    float a = s[index];
    // The last sample has no right neighbour, so a loop blends into its first sample and a
    // one-shot into silence.
    float b = index + 1 < s.size() ? s[index + 1] : (v.loop ? s[0] : 0.0f);
    acc[i] += static_cast<float>((a + (b - a) * frac) * v.volume);
    v.position += v.pitch;
  }
  return true;
}

void Mixer::Mix(std::int16_t* out, int count) {
  if (count <= 0) return;
  std::lock_guard lock(mutex_);
  if (paused_) {
    std::fill(out, out + count, std::int16_t{0});
    return;
  }
  accumulator_.assign(static_cast<std::size_t>(count), 0.0f);
  // The predicate does the mixing. A voice that ends partway keeps what it has added; one that
  // ends exactly with the buffer is dropped by the next Mix.
  std::erase_if(voices_, [&](Voice& v) { return !Advance(v, accumulator_.data(), count); });
  // Muted voices still advance, so unmuting resumes the music where it would be.
  float gain = muted_ ? 0.0f : master_;
  for (int i = 0; i < count; ++i) {
    // Loud voices can add up past 16 bits: two samples of 20000 at full gain make 40000, which is
    // held at 32767 instead of wrapping.
    float x = std::clamp(accumulator_[static_cast<std::size_t>(i)] * gain, -32768.0f, 32767.0f);
    out[i] = static_cast<std::int16_t>(std::lround(x));
  }
}

}  // namespace cd::audio_detail
