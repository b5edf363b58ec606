#pragma once
// A trigger volume where the track turns a runner onto another face: on entry
// it hands the runner its face, new sideways limits centred on this trigger,
// a re-centred look-target anchor, and turns the runner to the face's heading.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/math/Quaternion.h"
#include "runners/StateRotation.h"

class OnTrigger : public cd::Component {
  CD_COMPONENT(OnTrigger)
 public:
  /// The face this trigger leads onto.
  StateRotation stateRotation = StateRotation::Top;

  void OnTriggerEnter(cd::Collider* other) override;

  /// Turns the object's world rotation from where it is to endValue over
  /// `duration` seconds of game time, counted in frame times: the first frame
  /// writes the start rotation, the last snaps to endValue exactly.
  cd::Routine LerpFunction(cd::Quaternion endValue, cd::Ref<cd::GameObject> gameObject, float duration);
};
