#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace cd {

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

namespace Physics {

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, Triggers triggers) {
  hit = RaycastHit{};
  return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, &hit, triggers);
}

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance) {
  return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, nullptr, Triggers::kAsSet);
}

void IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  // The world takes references, so null is dropped here, as is pairing a collider with itself.
  if (!a || !b || a == b) return;
  PhysicsWorld::Get().IgnoreCollision(*a, *b, ignore);
}

Vector3 gravity() { return PhysicsWorld::Get().gravity(); }
void setGravity(Vector3 g) { PhysicsWorld::Get().setGravity(g); }
bool queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers(); }
void setQueriesHitTriggers(bool hit) { PhysicsWorld::Get().setQueriesHitTriggers(hit); }

}  // namespace Physics
}  // namespace cd
