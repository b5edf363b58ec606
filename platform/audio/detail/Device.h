#pragma once
// The sound device that plays the mixer (the front end's: platform/frontend/).
//
// Realtime: the device's thread pulls the mix when it needs it, so sounds start
// within one device buffer (about 23 ms) of the call that played them.
// Lockstep: the game thread mixes exactly the samples of each frame's time and
// hands them over; the device's thread waits for them. The output then follows
// game time, not the wall clock: a headless run writes the same sound at the same
// sample however fast it simulates (SDL's file-writing driver records it).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/detail/Mixer.h"

namespace cd {
class Frontend;
}

namespace cd::audio_detail {

enum class Pace { Realtime, Lockstep };

class Device {
 public:
  explicit Device(Mixer& mixer) : mixer_(mixer) {}
  ~Device() { Close(); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool Open(Pace pace, std::string* error);
  /// Lockstep: waits (a few seconds at most) until the device has played what
  /// was handed over, so the end of a run is not cut off.
  void Close();
  bool isOpen() const { return device_ != 0; }

  /// Lockstep: mixes `seconds` more of output; realtime: nothing to do.
  void Advance(double seconds);

 private:
  static void Callback(void* self, std::int16_t* samples, int count);
  void Fill(std::int16_t* out, int count);

  Mixer& mixer_;
  Frontend* frontend_ = nullptr;
  Pace pace_ = Pace::Realtime;
  std::uint32_t device_ = 0;
  double pendingSamples_ = 0.0;
  std::vector<std::int16_t> scratch_;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::int16_t> queue_;
  bool closing_ = false;
};

}  // namespace cd::audio_detail
