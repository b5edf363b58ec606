#pragma once
// A state behaviour: clears a bool parameter of the animator when the state it
// is attached to is entered, so that a bool can ask for a state once.

#include <string>

#include "platform/anim/StateMachineBehaviour.h"

class AnimationSetBool : public cd::StateMachineBehaviour {
  CD_STATE_BEHAVIOUR(AnimationSetBool)
 public:
  /// The bool parameter to clear (asset data).
  std::string m_boolName;

  void OnStateEnter(cd::Animator& animator, const cd::AnimatorStateInfo& state) override;
};
