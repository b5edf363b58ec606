#include "platform/audio/Audio.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/audio/detail/Device.h"
#include "platform/audio/detail/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/frontend/Frontend.h"
#include "platform/render/Camera.h"

namespace cd {
namespace {

using audio_detail::Device;
using audio_detail::Mixer;
using audio_detail::SoundData;

constexpr float kDefaultVolume = 0.8f;
// Music sits under the effects: the files are all normalised alike.
constexpr float kMusicVolume = 0.35f;
// Positional sounds play at full volume up to this distance from the camera,
// then fall off as near / distance, never below the floor, so the opponent
// stays audible a little way ahead.
constexpr float kNearDistance = 8.0f;
// With 8 as the near distance, a sound 16 units away plays at 0.5; the floor takes over beyond
// about 53 units (8 / 0.15).
constexpr float kDistanceFloor = 0.15f;

// Reads a WAV file and converts it to the mixer's mono 16-bit format. Only
// with the device open (sounds load on first play), so the front end is loaded.
std::shared_ptr<SoundData> LoadWav(const std::string& path, std::string* error) {
  Frontend* frontend = OpenFrontend(error);
  auto sound = std::make_shared<SoundData>();
  if (!frontend || !frontend->LoadWav(path, audio_detail::kSampleRate, sound->samples, error)) return nullptr;
  return sound;
}

class AudioSystem final : public EngineSystem {
 public:
  AudioSystem() {
    mixer_.SetMasterVolume(std::clamp(Settings::GetFloat("AudioVolume", kDefaultVolume), 0.0f, 1.0f));
    mixer_.SetMuted(Settings::GetInt("AudioMute", 0) != 0);
  }

  bool Open(AudioOutput output, std::string* error) {
    auto pace = output == AudioOutput::Lockstep ? audio_detail::Pace::Lockstep : audio_detail::Pace::Realtime;
    return device_.Open(pace, error);
  }
  void Close() {
    // The device goes first: in lockstep its Close waits for queued samples to play, and after it
    // no callback asks the mixer for more. Only then are the voices dropped.
    device_.Close();
    mixer_.StopAll();
    music_.clear();
    musicVoice_ = 0;
  }
  bool isOpen() const { return device_.isOpen(); }

  std::string folder;

  void Play(std::string_view name, float volume, float pitch) {
    if (!device_.isOpen()) return;
    if (auto sound = Find(name)) mixer_.Play(std::move(sound), volume, pitch, false);
  }

  void PlayMusic(std::string_view name) {
    // Asking for the current track does nothing while its voice still plays. Otherwise the old
    // track stops first, and a name that cannot be loaded leaves no music, with music_ empty.
    if (!device_.isOpen() || (name == music_ && mixer_.IsPlaying(musicVoice_))) return;
    StopMusic();
    if (auto sound = Find(name)) {
      musicVoice_ = mixer_.Play(std::move(sound), kMusicVolume, 1.0f, true);
      music_ = std::string(name);
    }
  }
  void StopMusic() {
    if (musicVoice_ != 0) mixer_.Stop(musicVoice_);
    musicVoice_ = 0;
    music_.clear();
  }
  const std::string& music() const { return music_; }

  Mixer& mixer() { return mixer_; }

  // Only lockstep output mixes here; in realtime Advance returns at once and the callback does the
  // mixing.
  void EndFrame() override { device_.Advance(Time::unscaledDeltaTime()); }
  void ApplicationPause(bool paused) override { mixer_.SetPaused(paused); }

 private:
  // Failures are cached as null as well, so a missing file is tried and reported once; a name
  // already looked up keeps its result even if the folder changes later.
  std::shared_ptr<const SoundData> Find(std::string_view name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    std::string error = "no sound folder";
    std::shared_ptr<SoundData> sound;
    // Names are plain words: a path in one would reach outside the sound folder.
    bool plain = !name.empty() && name.find_first_of("/\\.") == std::string_view::npos;
    if (!plain) {
      error = "a sound name is a plain word (no folders or dots)";
    } else if (!folder.empty()) {
      sound = LoadWav(folder + "/" + std::string(name) + ".wav", &error);
    }
    if (!sound) Log::Warning("sound '" + std::string(name) + "' is silent: " + error);
    cache_.emplace(std::string(name), sound);
    return sound;
  }

  Mixer mixer_;
  // Declared after the mixer it reads from, so it is built later and destroyed first.
  Device device_{mixer_};
  std::map<std::string, std::shared_ptr<const SoundData>, std::less<>> cache_;
  std::string music_;
  int musicVoice_ = 0;
};

AudioSystem& System() { return Engine::Get().System<AudioSystem>(); }

// Playing never creates the service: a run without sound stays free of it.
AudioSystem* OpenSystem() {
  Engine* e = Engine::Current();
  AudioSystem* s = e ? e->FindSystem<AudioSystem>() : nullptr;
  return s && s->isOpen() ? s : nullptr;
}

}  // namespace

namespace Audio {

bool Open(AudioOutput output, std::string* error) { return System().Open(output, error); }
void Close() {
  if (Engine* e = Engine::Current()) {
    if (auto* s = e->FindSystem<AudioSystem>()) s->Close();
  }
}
bool IsOpen() { return OpenSystem() != nullptr; }

void SetSoundFolder(std::string folder) { System().folder = std::move(folder); }
std::string SoundFolder() { return System().folder; }

void Play(std::string_view name, float volume, float pitch) {
  if (AudioSystem* s = OpenSystem()) s->Play(name, volume, pitch);
}

void PlayAt(std::string_view name, const Vector3& position, float volume, float pitch) {
  AudioSystem* s = OpenSystem();
  if (!s) return;
  // Without a main camera the gain stays at 1.
  float gain = 1.0f;
  if (Camera* camera = Camera::main()) {
    float distance = Vector3::Distance(camera->gameObject()->position(), position);
    if (distance > kNearDistance) gain = std::max(kNearDistance / distance, kDistanceFloor);
  }
  s->Play(name, volume * gain, pitch);
}

void PlayMusic(std::string_view name) {
  if (AudioSystem* s = OpenSystem()) s->PlayMusic(name);
}
void StopMusic() {
  if (AudioSystem* s = OpenSystem()) s->StopMusic();
}
std::string CurrentMusic() {
  AudioSystem* s = OpenSystem();
  return s ? s->music() : std::string();
}

float Volume() { return System().mixer().masterVolume(); }
void SetVolume(float volume) {
  // Clamped before both uses, so the mixer and the stored setting agree.
  volume = std::clamp(volume, 0.0f, 1.0f);
  System().mixer().SetMasterVolume(volume);
  Settings::SetFloat("AudioVolume", volume);
}
bool Muted() { return System().mixer().muted(); }
void SetMuted(bool muted) {
  System().mixer().SetMuted(muted);
  Settings::SetInt("AudioMute", muted ? 1 : 0);
}

}  // namespace Audio
}  // namespace cd
