/*
 * Requests destruction of its own object while an object tagged "Player" touches it; contacts
 * without a game object are skipped.
 */
#include "runners/EmptyObject.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/physics/Physics.h"

CD_REGISTER_COMPONENT(EmptyObject)

void EmptyObject::Describe(cd::TypeBuilder<EmptyObject>&) {}

void EmptyObject::OnCollisionStay(const cd::Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("Player")) cd::Destroy(gameObject());
}
