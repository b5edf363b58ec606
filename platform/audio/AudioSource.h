#pragma once
// A sound that belongs to an object: played by the `Play` operation (a button,
// an animation event), by a `PlaySound` behaviour of the object's animator, or
// whenever the object is switched on (`playOnEnable`; not when its scene first
// wakes, so a crown shown at the start stays quiet).

#include <string>

#include "platform/core/Component.h"

namespace cd {

class AudioSource : public Component {
  CD_COMPONENT(AudioSource)
 public:
  /// The sound's name in the sound folder.
  std::string sound;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool playOnEnable = false;
  /// Fades with the distance from the main camera.
  bool spatial = true;

  void Play();
  /// Plays another sound from this object, with this source's volume and fade.
  void PlayNamed(const std::string& name, float pitchFactor = 1.0f);

  void OnEnable() override;
};

}  // namespace cd
