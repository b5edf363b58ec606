// Ray casts, collision rules, gravity and the character controller sweep.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace cd {

namespace {
// The point in the shape's own frame. A body's part goes through the body's
// frame and then its own: cheaper than composing the two first, and every
// ray tests the runners' parts for its start.
btVector3 PointInShape(const Collider::Internal& ci, const btVector3& point) {
  if (ci.object) return ci.object->getWorldTransform().invXform(point);
  const Rigidbody::Internal& bi = *ci.body->internal();
  const btVector3 inBody = bi.body->getWorldTransform().invXform(point);
  if (bi.body->getCollisionShape() != bi.compound.get()) return inBody;
  const btTransform& child = bi.compound->getChildTransform(ci.childIndex);
  return ci.childShiftOnly ? inBody - child.getOrigin() : child.invXform(inBody);
}
}  // namespace

// Here, next to the rays that ask it for every start (inlined into them).
bool PhysicsWorld::Impl::Contains(const Collider& c, const btVector3& point) {
  const Collider::Internal& ci = *c.internal();
  const btVector3 p = PointInShape(ci, point);
  const btVector3& size = ci.containSize;
  switch (ci.containType) {
    case BOX_SHAPE_PROXYTYPE:
      return std::fabs(p.x()) < size.x() && std::fabs(p.y()) < size.y() && std::fabs(p.z()) < size.z();
    case SPHERE_SHAPE_PROXYTYPE: return p.length2() < size.x() * size.x();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const float hh = size.x();
      const float r = size.y();
      // The nearest point of the capsule's core segment, which runs along its axis.
      btVector3 q(0, 0, 0);
      q[ci.capsuleAxis] = std::clamp(static_cast<float>(p[ci.capsuleAxis]), -hh, hh);
      return (p - q).length2() < r * r;
    }
    default: return false;
  }
}

struct PhysicsWorld::Impl::RayCallback : btCollisionWorld::RayResultCallback {
  static constexpr float kBoundsSlack = 0.02f;
  bool hitTriggers;
  btVector3 from;
  btVector3 to;
  btVector3 along;  // to - from
  btScalar inverseLength2;
  // The ray's bounds. A body's reach has slack beyond its shape's bounds far
  // wider than rounding, so a box test on them rules out no body it could hit.
  btVector3 boundsLo;
  btVector3 boundsHi;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};

  RayCallback(bool triggers, const btVector3& f, const btVector3& t)
      : hitTriggers(triggers),
        from(f),
        to(t),
        along(t - f),
        inverseLength2(along.length2() > 0 ? 1 / along.length2() : 0) {}

  /// Before BoundsNear.
  void MeasureBounds() {
    boundsLo = from;
    boundsLo.setMin(to);
    boundsHi = from;
    boundsHi.setMax(to);
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!Passes(proxy)) return false;
    Rigidbody::Internal* body = AsBody(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    // A body with stale broadphase bounds is tested on its own (TestStale);
    // one whose every part holds the ray's start cannot be hit (see there).
    return !body || (!body->boundsStale && !EveryPartHolds(*body, from));
  }

  bool Passes(btBroadphaseProxy* proxy) const {
    if (!RayResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return hitTriggers || !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }

  static btVector3 StaleOrigin(const Rigidbody::Internal& body) {
    return body.unplaced ? ToBt(body.unplacedOrigin) : body.body->getWorldTransform().getOrigin();
  }

  /// The box of the body's origin +- its reach meets the ray's bounds: a cheap
  /// test that rules out most bodies before the exact one (ComesWithin).
  bool BoundsNear(const Rigidbody::Internal& body) const {
    const btVector3 centre = StaleOrigin(body);
    const btScalar reach = body.reach;
    return centre.x() + reach >= boundsLo.x() && centre.x() - reach <= boundsHi.x() &&
           centre.z() + reach >= boundsLo.z() && centre.z() - reach <= boundsHi.z() &&
           centre.y() + reach >= boundsLo.y() && centre.y() - reach <= boundsHi.y();
  }

  /// The ray, up to its nearest hit so far, comes within `reach` of `centre`.
  bool ComesWithin(const btVector3& centre, float reach) const {
    const btVector3 toCentre = centre - from;
    const btScalar t = std::clamp(toCentre.dot(along) * inverseLength2, btScalar(0), m_closestHitFraction);
    return (toCentre - along * t).length2() <= reach * reach;
  }

  /// What the broadphase would have handed on for a body placed since its
  /// bounds were last updated: its shape where it is now, if the ray crosses
  /// its bounds there. A body the ray passes far from is ruled out before it
  /// is placed.
  void TestStale(Rigidbody::Internal& body) {
    btRigidBody& rb = *body.body;
    const btVector3 origin = StaleOrigin(body);
    btBroadphaseProxy* proxy = rb.getBroadphaseHandle();
    if (!proxy || !Passes(proxy)) return;
    if (!ComesWithin(origin, body.reach)) return;
    PlaceIfPending(body);
    // addSingleResult drops every hit on a part that holds the ray's start, so
    // a body whose every part holds it cannot be hit: its shape test is skipped.
    // A runner casts from inside its own capsule every frame, and that capsule
    // sits off the body's origin, in a compound that costs most of a ray.
    if (EveryPartHolds(body, from)) return;
    btVector3 lo, hi;
    rb.getCollisionShape()->getAabb(rb.getWorldTransform(), lo, hi);
    // As loose as the broadphase's own bounds of a body.
    const btVector3 slack(kBoundsSlack, kBoundsSlack, kBoundsSlack);
    lo -= slack;
    hi += slack;
    btScalar nearest = m_closestHitFraction;
    btVector3 entry;
    if (!btRayAabb(from, to, lo, hi, nearest, entry)) return;  // true from inside the bounds too
    btTransform fromFrame(btQuaternion::getIdentity(), from);
    btTransform toFrame(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromFrame, toFrame, &rb, rb.getCollisionShape(), rb.getWorldTransform(), *this);
  }

  static bool EveryPartHolds(const Rigidbody::Internal& body, const btVector3& point) {
    if (body.parts.empty()) return false;
    for (const Collider* part : body.parts) {
      if (!Contains(*part, point)) return false;
    }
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

bool PhysicsWorld::Impl::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit, bool triggers) {
  if (!(maxDistance > 0.0f)) return false;
  float len = direction.magnitude();
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  Vector3 dir = direction / len;
  float reach = std::min(maxDistance, kMaxRayLength);
  SyncMoving(/*forRay=*/true);
  btVector3 from = ToBt(origin);
  btVector3 to = ToBt(origin + dir * reach);
  RayCallback cb(triggers, from, to);
  world->rayTest(from, to, cb);
  // A crowd's rays pass most placed bodies by, which a box test tells
  // cheaply; a few bodies are nearly all near (a runner's own among them).
  if (staleBounds.size() > kPolledMovers) {
    TestStaleCrowd(cb);
  } else {
    for (Rigidbody::Internal* body : staleBounds) cb.TestStale(*body);
  }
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

void PhysicsWorld::Impl::TestStaleCrowd(RayCallback& cb) {
  cb.MeasureBounds();
  for (Rigidbody::Internal* body : staleBounds) {
    if (cb.BoundsNear(*body)) cb.TestStale(*body);
  }
}

struct PhysicsWorld::Impl::SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const Impl* impl;
  const btCollisionObject* self;
  const GameObject* selfObject;
  btVector3 direction;

  SweepCallback(const Impl* i, const btVector3& from, const btVector3& to, const btCollisionObject* s,
                const GameObject* go)
      : ClosestConvexResultCallback(from, to), impl(i), self(s), selfObject(go), direction((to - from).normalized()) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    Collider* c = ColliderOf(o, -1);
    if (c && c->gameObject() == selfObject) return false;
    if (Rigidbody* rb = BodyOf(o); rb && rb->gameObject() == selfObject) return false;
    // A pair the game set apart with IgnoreCollision does not block the
    // controller either (a hero passing through the opponent).
    return impl->MayTouch(self, o);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we are leaving (or sliding along) do not stop the move.
    if (n.dot(direction) >= -1e-4f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

namespace {
Vector3 Horizontal(Vector3 v) { return Vector3(v.x, 0.0f, v.z); }
}  // namespace

Vector3 PhysicsWorld::Impl::Slide(const ControllerSweep& s, Vector3 p, Vector3 move, Vector3 requested, int& flags,
                                  int sweeps, Vector3* firstHit, float* lowestSide) {
  GameObject* go = s.cc.gameObject();
  btCollisionObject* self = s.cc.internal()->object.get();
  Vector3 remaining = move;
  const bool straightDown = requested.y < 0.0f && Horizontal(requested).sqrMagnitude() < 1e-12f;
  for (int i = 0; i < sweeps; ++i) {
    float len = remaining.magnitude();
    if (!(len > 1e-6f)) break;
    Vector3 dir = remaining / len;
    btTransform from(btQuaternion::getIdentity(), ToBt(p));
    btTransform to(btQuaternion::getIdentity(), ToBt(p + remaining));
    SweepCallback cb(this, from.getOrigin(), to.getOrigin(), self, go);
    world->convexSweepTest(s.capsule, from, to, cb);
    if (!cb.hasHit()) {
      p += remaining;
      break;
    }
    if (firstHit && i == 0) *firstHit = FromBt(cb.m_hitPointWorld);
    Vector3 n = FromBt(cb.m_hitNormalWorld.normalized());
    float along = -Vector3::Dot(dir, n);  // > 0: we move into the surface
    // Stop a skin's width short of the surface, measured along its normal.
    float travel = std::max(0.0f, cb.m_closestHitFraction * len - s.skin / std::max(along, 0.05f));
    p += dir * travel;
    // Settling straight down onto an edge no higher than a step above the
    // capsule's bottom is standing on it: sliding off its slant would undo
    // every step the moment gravity pulls.
    if (straightDown && cb.m_hitPointWorld.y() - (p.y + s.bottom) <= s.cc.stepOffset + s.skin) {
      flags |= CharacterController::kCollidedBelow;
      break;
    }
    if (n.y >= s.cosSlope) {
      flags |= CharacterController::kCollidedBelow;
    } else if (n.y <= -s.cosSlope) {
      flags |= CharacterController::kCollidedAbove;
    } else {
      flags |= CharacterController::kCollidedSides;
      if (lowestSide) *lowestSide = std::min(*lowestSide, cb.m_hitPointWorld.y() - (p.y + s.bottom));
    }
    Vector3 rest = dir * (len - travel);
    remaining = rest - n * Vector3::Dot(rest, n);
    // Never slide back against the requested move (corners).
    if (Vector3::Dot(remaining, requested) <= 0.0f) break;
  }
  return p;
}

bool PhysicsWorld::Impl::StepOver(const ControllerSweep& s, Vector3 start, Vector3 displacement, Vector3 blockedAt,
                                  Vector3& out, int& flags) {
  // An upward move rises with the step; a downward one settles after it.
  float up = s.cc.stepOffset + std::max(0.0f, displacement.y);
  int upFlags = 0;
  Vector3 raised = Slide(s, start, Vector3(0, up, 0), Vector3::up(), upFlags);
  float rise = raised.y - start.y;
  if (rise <= s.skin) return false;  // a ceiling right above
  Vector3 across = Horizontal(displacement);
  int acrossFlags = 0;
  Vector3 over = Slide(s, raised, across, across, acrossFlags);
  float down = rise + std::max(0.0f, -displacement.y) + s.skin;
  int downFlags = 0;
  // Settling stops where it first touches: sliding down an edge's slant
  // would carry the capsule back off the step.
  Vector3 touched;
  Vector3 landed = Slide(s, over, Vector3(0, -down, 0), Vector3::down(), downFlags, 1, &touched);
  // Something must be under the capsule again: on a walkable top, or on the
  // step's edge above where it started (the next move rolls it on). Dropping
  // past the obstacle keeps the blocked move.
  bool onTop = (downFlags & CharacterController::kCollidedBelow) != 0;
  bool onEdge = downFlags != 0 && landed.y > start.y + s.skin;
  if (!onTop && !onEdge) return false;
  // The height of what it came to rest on, above the capsule's bottom at the
  // start, is the step: a rounded capsule could otherwise ride its slide up
  // an edge higher than stepOffset.
  if (touched.y - (start.y + s.bottom) > s.cc.stepOffset + s.skin) return false;
  Vector3 dir = across.normalized();
  float gained = Vector3::Dot(Horizontal(landed - blockedAt), dir);
  if (gained <= s.skin) return false;
  out = landed;
  flags = (flags & ~CharacterController::kCollidedSides) | acrossFlags | downFlags;
  return true;
}

int PhysicsWorld::Impl::MoveController(CharacterController& cc, Vector3 displacement, bool& grounded) {
  Collider::Internal& ci = *cc.internal();
  grounded = false;
  GameObject* go = cc.gameObject();
  SyncMoving();
  // The shape fields are plain fields: a change shows at the next move.
  if (!(ci.builtController == Vector3(cc.radius, cc.height, cc.skinWidth))) ReplaceShape(cc);
  Vector3 offset = go->TransformPoint(cc.center) - go->position();
  Vector3 start = go->position() + offset;
  auto* capsule = static_cast<btConvexShape*>(ci.sweepShape.get());
  btVector3 lo, hi;
  capsule->getAabb(btTransform::getIdentity(), lo, hi);
  ControllerSweep s{cc, capsule, std::max(0.0f, cc.skinWidth),
                    std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * 3.14159265f / 180.0f), lo.y()};
  int flags = 0;
  float lowestSide = std::numeric_limits<float>::max();
  Vector3 p = Slide(s, start, displacement, displacement, flags, kMaxSlideIterations, nullptr, &lowestSide);
  // Blocked at the side while moving across: a ledge no higher than
  // stepOffset is climbed, as a capsule mover is expected to. A contact
  // higher up the capsule (a wall) cannot be a step, which spares the three
  // extra sweeps of the try.
  if ((flags & CharacterController::kCollidedSides) && cc.stepOffset > 0.0f && lowestSide <= cc.stepOffset + s.skin &&
      Horizontal(displacement).sqrMagnitude() > 1e-12f) {
    Vector3 stepped;
    if (StepOver(s, start, displacement, p, stepped, flags)) p = stepped;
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

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit,
                           Physics::Triggers triggers) {
  BulletHeap::Scope heapScope(impl_->heap);
  const bool hitTriggers =
      triggers == Physics::Triggers::kAsSet ? impl_->hitTriggers : triggers == Physics::Triggers::kHit;
  return impl_->Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

namespace {
btCollisionObject* CollisionObjectOf(Collider::Internal& ci) {
  if (ci.object) return ci.object.get();
  return ci.body ? ci.body->internal()->body.get() : nullptr;
}
}  // namespace

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  BulletHeap::Scope heapScope(impl_->heap);
  Impl& w = *impl_;
  w.UpdateStaleBounds();  // the bounds decide whether a pair comes back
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
  BulletHeap::Scope heapScope(impl_->heap);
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
  BulletHeap::Scope heapScope(impl_->heap);
  grounded = false;
  if (!controller.internal_) return 0;
  return impl_->MoveController(controller, displacement, grounded);
}

}  // namespace cd
