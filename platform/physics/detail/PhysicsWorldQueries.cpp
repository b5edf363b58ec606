// Ray casts, collision rules, gravity and the character controller sweep.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace cd {

struct PhysicsWorld::Impl::RayCallback : btCollisionWorld::RayResultCallback {
  Impl* impl;
  btVector3 from;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};

  RayCallback(Impl* i, const btVector3& f) : impl(i), from(f) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!RayResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!impl->hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ColliderOf(r.m_collisionObject, child);
    if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    // A ray that starts inside a collider does not see that collider.
    if (Contains(*c, from)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
};

bool PhysicsWorld::Impl::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit) {
  if (!(maxDistance > 0.0f)) return false;
  float len = direction.magnitude();
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  Vector3 dir = direction / len;
  float reach = std::min(maxDistance, kMaxRayLength);
  SyncMoving();
  btVector3 from = ToBt(origin);
  btVector3 to = ToBt(origin + dir * reach);
  RayCallback cb(this, from);
  world->rayTest(from, to, cb);
  if (!cb.collider) return false;
  if (hit) {
    hit->collider = cb.collider;
    hit->distance = cb.m_closestHitFraction * reach;
    hit->point = origin + dir * hit->distance;
    btVector3 n = cb.normal;
    if (n.length2() > 0) n.normalize();
    hit->normal = FromBt(n);
  }
  return true;
}

struct PhysicsWorld::Impl::SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* self;
  const GameObject* selfObject;
  btVector3 direction;

  SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* s, const GameObject* go)
      : ClosestConvexResultCallback(from, to), self(s), selfObject(go), direction((to - from).normalized()) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    Collider* c = ColliderOf(o, -1);
    if (c && c->gameObject() == selfObject) return false;
    if (Rigidbody* rb = BodyOf(o); rb && rb->gameObject() == selfObject) return false;
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we are leaving (or sliding along) do not stop the move.
    if (n.dot(direction) >= -1e-4f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

int PhysicsWorld::Impl::MoveController(CharacterController& cc, Vector3 displacement, bool& grounded) {
  Collider::Internal& ci = *cc.internal();
  grounded = false;
  GameObject* go = cc.gameObject();
  SyncMoving();
  // The shape fields are plain fields: a change shows at the next move.
  if (!(ci.builtController == Vector3(cc.radius, cc.height, cc.skinWidth))) ReplaceShape(cc);
  Vector3 offset = go->TransformPoint(cc.center) - go->position();
  Vector3 p = go->position() + offset;
  float skin = std::max(0.0f, cc.skinWidth);
  float cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * 3.14159265f / 180.0f);
  auto* capsule = static_cast<btConvexShape*>(ci.sweepShape.get());
  int flags = 0;
  Vector3 remaining = displacement;
  for (int i = 0; i < kMaxSlideIterations; ++i) {
    float len = remaining.magnitude();
    if (!(len > 1e-6f)) break;
    Vector3 dir = remaining / len;
    btTransform from(btQuaternion::getIdentity(), ToBt(p));
    btTransform to(btQuaternion::getIdentity(), ToBt(p + remaining));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), ci.object.get(), go);
    world->convexSweepTest(capsule, from, to, cb);
    if (!cb.hasHit()) {
      p += remaining;
      break;
    }
    Vector3 n = FromBt(cb.m_hitNormalWorld.normalized());
    float along = -Vector3::Dot(dir, n);  // > 0: we move into the surface
    // Stop a skin's width short of the surface, measured along its normal.
    float travel = std::max(0.0f, cb.m_closestHitFraction * len - skin / std::max(along, 0.05f));
    p += dir * travel;
    if (n.y >= cosSlope) {
      flags |= CharacterController::kCollidedBelow;
    } else if (n.y <= -cosSlope) {
      flags |= CharacterController::kCollidedAbove;
    } else {
      flags |= CharacterController::kCollidedSides;
    }
    Vector3 rest = dir * (len - travel);
    remaining = rest - n * Vector3::Dot(rest, n);
    // Never slide back against the requested move (corners).
    if (Vector3::Dot(remaining, displacement) <= 0.0f) break;
  }
  go->setPosition(p - offset);
  grounded = (flags & CharacterController::kCollidedBelow) != 0;
  btTransform t = ColliderFrame(cc);
  ci.object->setWorldTransform(t);
  world->updateSingleAabb(ci.object.get());
  movers[ci.listIndex].seen = ChainVersion(go);
  return flags;
}

// --- PhysicsWorld ------------------------------------------------------------

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit) {
  return impl_->Raycast(origin, direction, maxDistance, hit);
}

namespace {
btCollisionObject* CollisionObjectOf(Collider::Internal& ci) {
  if (ci.object) return ci.object.get();
  return ci.body ? ci.body->internal()->body.get() : nullptr;
}
}  // namespace

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  Impl& w = *impl_;
  // Serials are given on the first enable; a collider not enabled yet gets one now.
  if (a.serial_ == 0) a.serial_ = w.nextSerial++;
  if (b.serial_ == 0) b.serial_ = w.nextSerial++;
  auto key = std::minmax(a.serial_, b.serial_);
  std::pair<std::uint32_t, std::uint32_t> entry{key.first, key.second};
  auto it = std::lower_bound(w.ignored.begin(), w.ignored.end(), entry);
  bool present = it != w.ignored.end() && *it == entry;
  if (ignore == present) return;
  if (ignore) {
    w.ignored.insert(it, entry);
  } else {
    w.ignored.erase(it);
  }
  if (!a.internal_ || !b.internal_) return;
  btCollisionObject* oa = CollisionObjectOf(*a.internal_);
  btCollisionObject* ob = CollisionObjectOf(*b.internal_);
  if (!oa || !ob || oa == ob) return;
  btBroadphaseProxy* pa = oa->getBroadphaseHandle();
  btBroadphaseProxy* pb = ob->getBroadphaseHandle();
  if (!pa || !pb) return;
  btOverlappingPairCache* cache = w.broadphase->getOverlappingPairCache();
  if (ignore) {
    // The cached pair (and its contact points) would outlive the new rule.
    cache->removeOverlappingPair(pa, pb, w.dispatcher.get());
  } else if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) {
    // The broadphase only reports pairs when bounds start to overlap.
    cache->addOverlappingPair(pa, pb);
  }
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vector3 g) {
  Impl& w = *impl_;
  w.gravity = g;
  w.world->setGravity(ToBt(g));
  for (auto& b : w.bodies) {
    w.UpdateMass(*b);
    if (!b->owner->isKinematic()) b->body->activate(true);
  }
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->hitTriggers; }
void PhysicsWorld::setQueriesHitTriggers(bool hit) { impl_->hitTriggers = hit; }

int PhysicsWorld::MoveController(CharacterController& controller, Vector3 displacement, bool& grounded) {
  grounded = false;
  if (!controller.internal_) return 0;
  return impl_->MoveController(controller, displacement, grounded);
}

}  // namespace cd
