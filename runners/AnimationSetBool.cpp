/*
 * Exposes the parameter name as asset data and writes false to that parameter each time the state
 * is entered.
 */
#include "runners/AnimationSetBool.h"

#include "platform/anim/Animator.h"

CD_REGISTER_STATE_BEHAVIOUR(AnimationSetBool)

void AnimationSetBool::Describe(cd::BehaviourBuilder<AnimationSetBool>& t) {
  t.Field("m_boolName", &AnimationSetBool::m_boolName);
}

void AnimationSetBool::OnStateEnter(cd::Animator& animator, const cd::AnimatorStateInfo&) {
  animator.SetBool(m_boolName, false);
}
