/*
 * Lets a game object play a sound by name, sending it to Audio::PlayAt at the object's position
 * when spatial is set and to Audio::Play otherwise.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

namespace cd {

CD_REGISTER_COMPONENT(AudioSource)

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("sound", &AudioSource::sound)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("playOnEnable", &AudioSource::playOnEnable)
      .Field("spatial", &AudioSource::spatial)
      .Method("Play", &AudioSource::Play);
}

void AudioSource::Play() { PlayNamed(sound); }

// The factor multiplies the source's own pitch: 1.5 with a factor of 2 plays at 3. An empty name
// plays nothing and logs nothing.
void AudioSource::PlayNamed(const std::string& name, float pitchFactor) {
  if (name.empty()) return;
  if (spatial) {
    Audio::PlayAt(name, gameObject()->position(), volume, pitch * pitchFactor);
  } else {
    Audio::Play(name, volume, pitch * pitchFactor);
  }
}

void AudioSource::OnEnable() {
  // started(): the first enable comes with the scene's wake-up, before Start.
  if (playOnEnable && started()) Play();
}

}  // namespace cd
