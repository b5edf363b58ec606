#pragma once
// The sound controls of the settings panel: mute, volume up and down in
// steps of 10 %, and the M key as a mute switch. The label reads "SOUND 80%"
// or "SOUND OFF". Both settings are saved, so they hold on the next start.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace cd {
class Text;
}

class SoundSettings : public cd::Component {
  CD_COMPONENT(SoundSettings)
 public:
  cd::Ref<cd::Text> label;

  void ToggleMute();
  void VolumeUp();
  void VolumeDown();

  void Start() override;
  void Update() override;

  /// What the label shows for a volume and mute state.
  static std::string LabelText(float volume, bool muted);

 private:
  void Refresh();
};
