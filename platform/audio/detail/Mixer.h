#pragma once
// The software mixer behind the audio service: mono voices of 16-bit samples
// at one rate, summed with a master volume. It knows nothing of devices or
// files, so it can be tested sample by sample. Every call locks, because the
// device's thread mixes while the game thread starts and stops voices.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace cd::audio_detail {

constexpr int kSampleRate = 22050;

/// A decoded sound: mono samples at kSampleRate.
struct SoundData {
  std::vector<std::int16_t> samples;
};

class Mixer {
 public:
  /// Starts a voice; returns its id (never 0). volume and pitch are clamped to
  /// sane ranges (0..4, 0.25..4); a looping voice runs until stopped.
  int Play(std::shared_ptr<const SoundData> sound, float volume, float pitch, bool loop);
  void Stop(int voice);
  void StopAll();
  bool IsPlaying(int voice) const;
  int voiceCount() const;

  void SetMasterVolume(float volume);
  float masterVolume() const;
  void SetMuted(bool muted);
  bool muted() const;
  /// A paused mixer writes silence and keeps every voice where it was.
  void SetPaused(bool paused);
  bool paused() const;

  /// Writes the next `count` samples of the mix; finished voices are dropped.
  void Mix(std::int16_t* out, int count);

 private:
  struct Voice {
    int id;
    std::shared_ptr<const SoundData> sound;
    double position;  // in source samples; fractional when pitched
    float volume;
    float pitch;
    bool loop;
  };
  static bool Advance(Voice& v, float* acc, int count);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<float> accumulator_;
  int nextId_ = 1;
  float master_ = 1.0f;
  bool muted_ = false;
  bool paused_ = false;
};

}  // namespace cd::audio_detail
