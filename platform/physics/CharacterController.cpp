/*
 * Moves a capsule character by handing the displacement to the physics world, which shifts the
 * object, and then measures what really happened. Ground state and velocity therefore describe the
 * last Move that ran, not the one requested. Enabling and disabling go through Collider, which
 * enters and removes the capsule.
 */
#include "platform/physics/CharacterController.h"

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace cd {

CD_REGISTER_COMPONENT(CharacterController)

void CharacterController::Describe(TypeBuilder<CharacterController>& t) {
  t.Field("radius", &CharacterController::radius)
      .Field("height", &CharacterController::height)
      .Field("center", &CharacterController::center)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("stepOffset", &CharacterController::stepOffset)
      .Field("skinWidth", &CharacterController::skinWidth);
}

CharacterController::~CharacterController() = default;

int CharacterController::Move(Vector3 displacement) {
  if (!isActiveAndEnabled() || !internal()) return 0;
  Vector3 before = gameObject()->position();
  bool grounded = false;
  int flags = PhysicsWorld::Get().MoveController(*this, displacement, grounded);
  isGrounded_ = grounded;
  float dt = Time::deltaTime();
  // Blocked motion counts as blocked: asking for 1 unit but covering 0.5 in 0.02 s gives 25 units
  // per second.
  velocity_ = dt > 0.0f ? (gameObject()->position() - before) / dt : Vector3();
  return flags;
}

void CharacterController::OnEnable() { Collider::OnEnable(); }

void CharacterController::OnDisable() {
  Collider::OnDisable();
  velocity_ = Vector3();
}

}  // namespace cd
