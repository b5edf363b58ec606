/*
 * Tracks the camera by a segment number and a fraction within that segment. Each frame Play turns
 * the distance travelled into a share of the segment, adds or subtracts it, and lets
 * AdvancePastEnd or RetreatPastStart settle a crossed end. It then asks the rail for the position
 * and turns the camera to its target. A segment outside the rail leads to HoldAndTrack instead.
 */
#include "cameras/MoverCamera.h"

#include <limits>

#include "cameras/Rail.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"

CD_REGISTER_COMPONENT(MoverCamera)

void MoverCamera::Describe(cd::TypeBuilder<MoverCamera>& t) {
  t.Field("rail", &MoverCamera::rail)
      .Field("rail2", &MoverCamera::rail2)
      .Field("lookAt", &MoverCamera::lookAt)
      .Enum("mode", &MoverCamera::mode, PlayModeNames())
      .Field("speed", &MoverCamera::speed)
      .Field("isReversed", &MoverCamera::isReversed)
      .Field("isLooping", &MoverCamera::isLooping)
      .Field("pingPong", &MoverCamera::pingPong)
      .Field("currentSeg", &MoverCamera::currentSeg)
      .Field("transition", &MoverCamera::transition)
      .Field("isCompleted", &MoverCamera::isCompleted);
}

void MoverCamera::Start() { isCompleted = true; }

void MoverCamera::Update() {
  if (rail && !isCompleted) Play(!isReversed);
}

void MoverCamera::Play(bool forward) {
  const int count = rail->count();
  // With fewer than two nodes the hold is skipped, and the node query below raises the range
  // error.
  if (count >= 2 && (currentSeg < 0 || currentSeg > count - 2)) {
    // Run off an end of this rail earlier (see the header): hold, do not cut.
    HoldAndTrack();
    return;
  }

  const float chord = cd::Vector3::Distance(rail->NodePosition(currentSeg), rail->NodePosition(currentSeg + 1));
  const float step = StepAlong(chord);
  transition += forward ? step : -step;

  if (transition > 1.0f) {
    if (!AdvancePastEnd(count)) return;
  } else if (transition < 0.0f) {
    if (!RetreatPastStart(count)) return;
  }

  gameObject()->setPosition(rail->PositionOnRail(currentSeg, transition, mode));
  gameObject()->LookAt(lookAt->position());
}

float MoverCamera::StepAlong(float chord) const {
  const float distance = cd::Time::deltaTime() * speed;
  // A chord of 5 at speed 2.5 and a frame of 0.02 s gives 0.05 / 5 = 0.01 of the segment.
  if (chord > 0.0f) return distance / chord;
  // Coincident nodes: the segment is passed at once (and not at all while
  // the game stands still).
  if (distance == 0.0f) return 0.0f;
  // The infinite value does not last: the end handlers set the fraction to 0 or 1 before the rail
  // is asked.
  return distance > 0.0f ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// Returns false when the camera completed and must not move this frame.
bool MoverCamera::AdvancePastEnd(int count) {
  currentSeg += 1;
  transition = 0.0f;
  if (currentSeg != count - 1) return true;
  if (!isLooping) {
    // currentSeg stays at count - 1, which is no valid segment; that is what makes a later restart
    // hold.
    isCompleted = true;
    return false;
  }
  if (pingPong) {
    // The same place seen from the segment before: with 4 nodes, segment 3 at 0 becomes segment 2
    // at 1, both node 3.
    transition = 1.0f;
    currentSeg = count - 2;
    isReversed = !isReversed;
  } else {
    currentSeg = 0;
  }
  return true;
}

bool MoverCamera::RetreatPastStart(int count) {
  const int before = currentSeg;
  transition = 1.0f;
  currentSeg -= 1;
  if (before != 0) return true;
  if (!isLooping) {
    isCompleted = true;
    return false;
  }
  if (pingPong) {
    currentSeg = 0;
    transition = 0.0f;
    isReversed = !isReversed;
  } else {
    currentSeg = count - 2;
  }
  return true;
}

void MoverCamera::HoldAndTrack() {
  cd::GameObject* self = gameObject();
  const cd::Vector3 toTarget = lookAt->position() - self->position();
  // On top of the target there is no direction to face, so the rotation is kept.
  if (toTarget.sqrMagnitude() < 1e-12f) return;
  const cd::Quaternion facing = cd::Quaternion::LookRotation(toTarget, cd::Vector3::up());
  self->setRotation(cd::Quaternion::Lerp(self->rotation(), facing, kHoldTurnRate * cd::Time::deltaTime()));
}
