#pragma once
// A state behaviour: plays a sound when its animator enters the state. With no
// `sound` of its own it plays the object's AudioSource, so one shared
// controller can sound different on a rope and on a turbo pad.
//
// `chain` > 1 names variants "sound1".."soundN": each entry within
// `chainWindow` seconds of game time of the previous one takes the next
// variant (a row of jump pads climbs in pitch), a later one starts again at 1.

#include <string>

#include "platform/anim/StateMachineBehaviour.h"

namespace cd {

class PlaySound : public StateMachineBehaviour {
  CD_STATE_BEHAVIOUR(PlaySound)
 public:
  std::string sound;
  float volume = 1.0f;
  int chain = 0;
  float chainWindow = 2.5f;

  void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;

  /// The name the next entry at game time `now` plays (advances the chain).
  std::string NextName(double now);

 private:
  int link_ = 0;
  double lastEntry_ = -1e9;
};

}  // namespace cd
