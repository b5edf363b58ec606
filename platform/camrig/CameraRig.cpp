/*
 * Moves a rig's object to a point offset from its target and turns it to face something. Advance
 * gets the goal from GoalPosition, jumps or eases there, and only then turns, because the facing
 * depends on the new position. pose reads the object back, so it shows the result of the last
 * Advance. Enabling sets the snap flag and the next Advance uses it up.
 */
#include "platform/camrig/CameraRig.h"

#include <cmath>

#include "platform/camrig/CamRigSystem.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"

namespace cd {

CD_REGISTER_COMPONENT(CameraRig)

void CameraRig::Describe(TypeBuilder<CameraRig>& t) {
  t.Enum("kind", &CameraRig::kind, {"Follow", "Cinematic"})
      .Field("priority", &CameraRig::priority)
      .Field("follow", &CameraRig::follow)
      .Field("lookAt", &CameraRig::lookAt)
      .Field("offset", &CameraRig::offset)
      .Field("offsetInTargetSpace", &CameraRig::offsetInTargetSpace)
      .Field("damping", &CameraRig::damping)
      .Field("fieldOfView", &CameraRig::fieldOfView)
      .Field("framing", &CameraRig::framing)
      .Field("orbitDegrees", &CameraRig::orbitDegrees)
      .Field("orbitPeriod", &CameraRig::orbitPeriod);
}

void CameraRig::OnEnable() {
  snap_ = true;
  Engine::Get().System<CamRigSystem>().Register(*this);
}

void CameraRig::OnDisable() {
  // The engine may be tearing down its scenes: do not create the system then.
  if (Engine* engine = Engine::Current()) {
    if (auto* rigs = engine->FindSystem<CamRigSystem>()) rigs->Unregister(*this);
  }
}

// Needs a live follow target, which it uses without a test; Advance calls it only when there is
// one.
Vector3 CameraRig::GoalPosition() const {
  GameObject* target = follow.get();
  Vector3 local = offset;
  if (kind == RigKind::Cinematic) {
    local = local * framing;
    if (orbitPeriod > 0.0f) {
      // With the defaults of 8 degrees and 10 seconds, the sway is 8 at 2.5 s, 0 at 5 s and -8 at
      // 7.5 s.
      float sway = orbitDegrees * std::sin(2.0f * Mathf::Pi * orbitTime_ / orbitPeriod);
      local = Quaternion::Euler(0.0f, sway, 0.0f) * local;
    }
  }
  // Turning into the target's axes comes last, so the sway above is a yaw about the target's own
  // up axis.
  if (offsetInTargetSpace) local = target->rotation() * local;
  return target->position() + local;
}

void CameraRig::Advance(float dt) {
  GameObject* self = gameObject();
  // The orbit clock is not reset on enable or snap, so the sway goes on from where it stopped.
  if (kind == RigKind::Cinematic) orbitTime_ += dt;
  if (follow) {
    Vector3 goal = GoalPosition();
    // A cinematic rig trails: it closes the gap at half the rate.
    float rate = kind == RigKind::Cinematic ? damping * 0.5f : damping;
    if (snap_ || rate <= 0.0f) {
      self->setPosition(goal);
    } else {
      // At damping 4 and a dt of 0.02 this covers 8% of the gap, or 4% for a cinematic rig.
      self->setPosition(Vector3::Lerp(self->position(), goal, rate * dt));
    }
  }
  GameObject* faced = lookAt ? lookAt.get() : follow.get();
  if (faced) self->LookAt(faced->position());
  snap_ = false;
}

CameraPose CameraRig::pose() const { return {gameObject()->position(), gameObject()->rotation(), fieldOfView}; }

}  // namespace cd
