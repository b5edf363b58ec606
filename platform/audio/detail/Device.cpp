#include "platform/audio/detail/Device.h"

#include <algorithm>
#include <chrono>

#include "platform/frontend/Frontend.h"

namespace cd::audio_detail {
namespace {

// Close waits this long at most for the device to play what it was handed.
constexpr auto kDrainLimit = std::chrono::seconds(5);
// Samples the device asks for at a time: about 23 ms.
constexpr int kBufferSamples = 512;

}  // namespace

bool Device::Open(Pace pace, std::string* error) {
  Close();
  // The front end (and SDL2 with it) is loaded here, not at exec.
  Frontend* frontend = OpenFrontend(error);
  if (!frontend) return false;
  pace_ = pace;
  closing_ = false;
  device_ = frontend->OpenAudio(kSampleRate, kBufferSamples, &Device::Callback, this, error);
  if (device_ == 0) return false;
  frontend_ = frontend;
  return true;
}

void Device::Close() {
  if (device_ == 0) return;
  if (pace_ == Pace::Lockstep) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, kDrainLimit, [&] { return queue_.empty(); });
  }
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  cv_.notify_all();
  frontend_->CloseAudio(device_);
  device_ = 0;
  queue_.clear();
}

void Device::Advance(double seconds) {
  if (device_ == 0 || pace_ != Pace::Lockstep || seconds <= 0.0) return;
  pendingSamples_ += seconds * kSampleRate;
  int count = static_cast<int>(pendingSamples_);
  if (count <= 0) return;
  pendingSamples_ -= count;
  scratch_.resize(static_cast<std::size_t>(count));
  mixer_.Mix(scratch_.data(), count);
  {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), scratch_.begin(), scratch_.end());
  }
  cv_.notify_all();
}

void Device::Callback(void* self, std::int16_t* samples, int count) {
  static_cast<Device*>(self)->Fill(samples, count);
}

void Device::Fill(std::int16_t* out, int count) {
  if (pace_ == Pace::Realtime) {
    mixer_.Mix(out, count);
    return;
  }
  std::unique_lock lock(mutex_);
  int written = 0;
  while (written < count) {
    if (queue_.empty()) {
      cv_.notify_all();  // a Close waiting for the drain may go on
      // Waiting (rather than writing silence) keeps the output on game time;
      // Close wakes it, so shutdown never hangs here.
      cv_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (closing_) break;
    }
    int take = std::min<int>(count - written, static_cast<int>(queue_.size()));
    std::copy_n(queue_.begin(), take, out + written);
    queue_.erase(queue_.begin(), queue_.begin() + take);
    written += take;
  }
  std::fill(out + written, out + count, std::int16_t{0});
  if (queue_.empty()) cv_.notify_all();
}

}  // namespace cd::audio_detail
