/*
 * Drives the audio system's volume and mute state from the panel's buttons and the M key. The
 * component stores neither value: each handler changes cd::Audio and then calls Refresh, which
 * reads both back for the label.
 */
#include "gamestate/SoundSettings.h"

#include <cmath>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/ComponentType.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

CD_REGISTER_COMPONENT(SoundSettings)

namespace {
constexpr float kVolumeStep = 0.1f;
}

void SoundSettings::Describe(cd::TypeBuilder<SoundSettings>& t) {
  t.Field("label", &SoundSettings::label)
      .Method("ToggleMute", &SoundSettings::ToggleMute)
      .Method("VolumeUp", &SoundSettings::VolumeUp)
      .Method("VolumeDown", &SoundSettings::VolumeDown);
}

std::string SoundSettings::LabelText(float volume, bool muted) {
  if (muted) return "SOUND OFF";
  // Rounds instead of truncating, since a float product can land just below the whole percent.
  return "SOUND " + std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
}

void SoundSettings::ToggleMute() {
  cd::Audio::SetMuted(!cd::Audio::Muted());
  Refresh();
}

// Volume steps land on whole tenths, whatever the stored value was.
void SoundSettings::VolumeUp() {
  // A stored 0.34 gives 3.4 + 1 = 4.4, rounded to 4, so the new volume is 0.4.
  cd::Audio::SetVolume(std::round(cd::Audio::Volume() / kVolumeStep + 1.0f) * kVolumeStep);
  if (cd::Audio::Muted()) cd::Audio::SetMuted(false);
  Refresh();
}

// A stored 0.34 gives 2.4 and so 0.2. Unlike VolumeUp this does not lift the mute, so a muted
// label goes on reading "SOUND OFF".
void SoundSettings::VolumeDown() {
  cd::Audio::SetVolume(std::round(cd::Audio::Volume() / kVolumeStep - 1.0f) * kVolumeStep);
  Refresh();
}

void SoundSettings::Start() { Refresh(); }

void SoundSettings::Update() {
  if (cd::Input::GetKeyDown(cd::Key::M)) ToggleMute();
}

void SoundSettings::Refresh() {
  if (label) label->setText(LabelText(cd::Audio::Volume(), cd::Audio::Muted()));
}
