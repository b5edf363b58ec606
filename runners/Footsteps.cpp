/*
 * Plays one positioned sound per foot event. Registering the methods by name lets clip events
 * reach them; all four end in Step, which picks the sound itself and takes only the pitch from its
 * caller.
 */
#include "runners/Footsteps.h"

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

CD_REGISTER_COMPONENT(Footsteps)

void Footsteps::Describe(cd::TypeBuilder<Footsteps>& t) {
  t.Field("sound", &Footsteps::sound)
      .Field("waterSound", &Footsteps::waterSound)
      .Field("waterState", &Footsteps::waterState)
      .Field("volume", &Footsteps::volume)
      .Method("StepL", &Footsteps::StepL)
      .Method("StepR", &Footsteps::StepR)
      .Method("FootL", &Footsteps::FootL)
      .Method("FootR", &Footsteps::FootR);
}

// The two feet differ a little in pitch, so a run does not sound like a metronome.
void Footsteps::StepL() { Step(1.0f); }
void Footsteps::StepR() { Step(1.06f); }

void Footsteps::Step(float pitch) {
  // Looked up anew at each step; a runner without an animator counts as not wading and gets the
  // dry sound.
  auto* animator = gameObject()->GetComponent<cd::Animator>();
  bool wading = animator && animator->currentState() == waterState;
  cd::Audio::PlayAt(wading ? waterSound : sound, gameObject()->position(), volume, pitch);
}
