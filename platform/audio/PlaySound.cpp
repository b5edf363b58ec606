/*
 * Picks a sound when an animator state is entered and plays it through the object's AudioSource,
 * or straight through Audio if there is none.
 */
#include "platform/audio/PlaySound.h"

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace cd {

CD_REGISTER_STATE_BEHAVIOUR(PlaySound)

void PlaySound::Describe(BehaviourBuilder<PlaySound>& t) {
  t.Field("sound", &PlaySound::sound)
      .Field("volume", &PlaySound::volume)
      .Field("chain", &PlaySound::chain)
      .Field("chainWindow", &PlaySound::chainWindow);
}

std::string PlaySound::NextName(double now) {
  if (chain <= 1) return sound;
  // With chain 3 and a window of 2.5, entries at 0, 2, 4, 6 and 10 seconds give 1, 2, 3, 3 and 1:
  // the last variant repeats until a gap is too long.
  link_ = now - lastEntry_ <= chainWindow ? std::min(link_ + 1, chain) : 1;
  lastEntry_ = now;
  return sound + std::to_string(link_);
}

void PlaySound::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
  GameObject& go = *animator.gameObject();
  if (sound.empty()) {
    if (auto* source = go.GetComponent<AudioSource>()) source->Play();
    return;
  }
  std::string name = NextName(Time::time());
  // The source's own volume applies here; this behaviour's volume counts only without one.
  if (auto* source = go.GetComponent<AudioSource>()) {
    source->PlayNamed(name);
  } else {
    Audio::PlayAt(name, go.position(), volume);
  }
}

}  // namespace cd
