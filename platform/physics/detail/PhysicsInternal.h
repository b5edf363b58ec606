#pragma once
// Physics-internal state of the components, shared by the sources of this
// folder only. Game code never includes it.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace cd {

class GameObject;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

struct Collider::Internal {
  Collider* owner = nullptr;
  ObjectId id;
  std::uint32_t serial = 0;
  std::unique_ptr<btConvexShape> shape;       // world-sized: the object's scale is baked in
  std::unique_ptr<btConvexShape> sweepShape;  // controllers: the capsule they sweep with
  Vector3 builtScale;
  Vector3 builtController;  // controllers: radius, height and skin width built with
  // Own collision object; empty while the collider is a part of a body's compound.
  std::unique_ptr<btCollisionObject> object;
  Rigidbody* body = nullptr;  // the body it moves with (compound part or follower)
  int childIndex = -1;        // index in the body's compound
  // Its compound child's frame only shifts, it does not turn: a point comes
  // into the shape's frame by a subtraction (the same numbers as the full
  // inverse, which multiplies by ones and zeros).
  bool childShiftOnly = false;
  // What Contains tests, read from the shape when it is built: its Bullet
  // shape type, and the box's half extents with margin, the sphere's radius
  // (x) or the capsule's half height (x) and radius (y) about its axis.
  int containType = 0;
  int capsuleAxis = 1;
  btVector3 containSize{0, 0, 0};
  bool controller = false;
  bool trigger = false;
  int listIndex = -1;             // place in the world's list of static or of moving colliders
  GameObject* watched = nullptr;  // the object whose placement the world watches for it
};

struct Rigidbody::Internal {
  Rigidbody* owner = nullptr;
  ObjectId id;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider*> parts;      // compound child i is parts[i]
  std::vector<Collider*> followers;  // triggers carried by this body
  std::uint64_t seen = 0;
  // Its object, an ancestor, or an object between it and a part was noted as
  // moved (or its parts changed) since the last sync: only then can seen be stale.
  bool noted = true;
  // Placed by a ray cast since its broadphase bounds were last brought up to
  // date: the broadphase may not find it where it is, so rays test it themselves.
  bool boundsStale = false;
  // Moved since a ray cast last looked, and not yet put there in Bullet: the
  // pose it is to take (read from its object then), kept until something
  // needs the body where it is (PlaceIfPending). A ray that passes far from
  // it never pays for the placement.
  bool unplaced = false;
  bool unplacedDynamic = false;  // its mode when the pose was read
  Vector3 unplacedOrigin;
  Quaternion unplacedRotation;
  // The rotation its transform's basis was last built from, while nothing
  // else has set it since (a step may): a placement that keeps the rotation
  // keeps the basis, the same numbers without building them again.
  bool basisKnown = false;
  Quaternion basisRotation;
  // No part of the body reaches further than this from its origin (with the
  // broadphase's slack): a ray that passes further away cannot touch it.
  float reach = 1e30f;  // measured once it has a shape (MeasureReach)
  // Every part sits on the body's own object: its version is its object's.
  bool partsOnRoot = false;
  btVector3 preStepVelocity{0, 0, 0};
  bool hasMoveTarget = false;
  Vector3 moveTarget;
  std::uint32_t order = 0;  // its place among the world's bodies, which keep their creation order
  // The world's list of bodies its next sync looks at: a body goes on it as
  // it is noted or given a move target.
  std::vector<Rigidbody::Internal*>* toSync = nullptr;
  // The world's count of changes its syncs must look at (a move target is one).
  std::uint64_t* changes = nullptr;
};

}  // namespace cd
