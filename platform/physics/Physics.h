#pragma once
// World queries and settings of the physics service.

#include <vector>

#include "platform/math/Vector3.h"

namespace cd {

class Collider;
class GameObject;
class Rigidbody;

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  GameObject* gameObject() const;
};

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // pointing from the other collider towards this one
  float separation = 0.0f;
};

/// What a collision callback receives: the other side of the pair. The world
/// reuses one Collision for every callback of a step, so a reference to it (or
/// to its contacts) is valid only until the callback returns; copy it to keep
/// it. Exits carry no contacts and no relative velocity. The pointers are
/// those of the moment: hold a Ref<Collider> for longer.
struct Collision {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vector3 relativeVelocity;
  std::vector<ContactPoint> contacts;
};

namespace Physics {

/// Whether one ray cast reports trigger volumes: as queriesHitTriggers() says,
/// or either way for this cast alone.
enum class Triggers { kAsSet, kHit, kIgnore };

/// The first collider hit within maxDistance. A collider containing the origin
/// is not reported. Triggers are reported as `triggers` says.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
             Triggers triggers = Triggers::kAsSet);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance);

/// Ignores (or stops ignoring) every collision between the two colliders.
void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);

Vector3 gravity();
void setGravity(Vector3 g);
/// Whether ray casts report trigger volumes; on by default.
bool queriesHitTriggers();
void setQueriesHitTriggers(bool hit);

}  // namespace Physics
}  // namespace cd
