#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace cd {
namespace {

// Broadphase groups. Static colliders never pair with each other, so only pairs
// with at least one body (or controller) are ever tested.
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

// Solid shapes count as touching a little before they overlap, so that a body
// resting on the ground does not flicker between exit and enter while the
// solver settles it. Triggers must really overlap.
constexpr float kContactOffset = 0.01f;
// The presence capsule of a character controller is this many skin widths
// larger than the capsule it sweeps with, so that what it rests on or leans
// against counts as touched.
constexpr float kControllerPresenceSkins = 2.0f;
constexpr float kMinExtent = 1e-4f;
// A ray longer than this is cut: Bullet's float ray tests lose precision.
constexpr float kMaxRayLength = 1e5f;
constexpr int kMaxSlideIterations = 4;

enum OwnerKind { kColliderOwner = 1, kBodyOwner = 2 };

// Versions only grow, so the sum up the parent chain changes whenever the
// object or any ancestor is moved, turned, scaled or re-parented.
std::uint64_t ChainVersion(const GameObject* go) {
  std::uint64_t sum = 0;
  for (; go; go = go->parent()) sum += go->transformVersion() + 1;
  return sum;
}

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

// --- The world ---------------------------------------------------------------

namespace {

enum class EventKind { Enter, Stay, Exit };

struct PairKey {
  std::uint32_t a = 0;  // lower serial
  std::uint32_t b = 0;
  bool trigger = false;
  bool operator<(const PairKey& o) const {
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    return trigger < o.trigger;
  }
  bool operator==(const PairKey&) const = default;
};

// One touching collider pair found in one manifold this step.
struct RawPair {
  PairKey key;
  Collider* ca = nullptr;
  Collider* cb = nullptr;
  int contactBegin = 0;  // contacts in the world's buffer, seen from ca
  int contactCount = 0;
  int order = 0;  // found order: ties between manifolds of one pair
};

struct PairState {
  PairKey key;
  Collider* ca = nullptr;
  Collider* cb = nullptr;
  ObjectId ida, idb;
  int rawBegin = 0;  // this step's RawPair range
  int rawEnd = 0;
  bool entered = false;  // its enter has been delivered
  bool exited = false;   // its exit has been delivered early (a side went away)
};

struct Event {
  EventKind kind;
  int pair;  // index in touching (Enter, Stay) or in the previous list (Exit)
};

}  // namespace

struct PhysicsWorld::Impl {
  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
      if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
      return impl->MayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                            static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  Filter filter;

  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool hitTriggers = true;
  std::uint32_t nextSerial = 1;

  // Creation order throughout: it fixes the order of syncing and of callbacks.
  std::vector<std::unique_ptr<Rigidbody::Internal>> bodies;
  std::vector<std::unique_ptr<Collider::Internal>> colliders;
  // Colliders with an own collision object: static ones, and those that move
  // (triggers carried by bodies, controllers). Queries between steps only look
  // at the moving ones.
  struct Tracked {
    GameObject* go;
    std::uint64_t seen;  // chain version last synced
    Collider::Internal* collider;
  };
  std::vector<Tracked> statics;
  std::vector<Tracked> movers;
  // Static colliders are not polled: their objects are watched, and a step only
  // looks at those under objects noted as moved. Reused every step.
  std::vector<ObjectId> movedObjects;
  std::vector<Collider::Internal*> movedStatics;
  // Pairs of serials (lower first) whose collisions are ignored, sorted.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ignored;

  // Contact bookkeeping, reused every step.
  std::vector<RawPair> raw;
  std::vector<ContactPoint> contacts;
  std::vector<PairState> touching;
  std::vector<PairState> previous;
  std::vector<Event> events;
  Collision collision;      // handed to the collision callbacks of a step
  Collision exitCollision;  // handed to exits delivered when a side goes away
  Scene* unloading = nullptr;

  Impl() {
    filter.impl = this;
    Build();
  }

  ~Impl() {
    // Components that outlive the world (engine shutdown) forget it.
    for (auto& b : bodies) {
      world->removeRigidBody(b->body.get());
      PhysicsWorld::Unbind(*b->owner);
    }
    for (const Tracked& t : statics) t.go->UnwatchPlacement();
    for (auto& c : colliders) {
      if (c->object) world->removeCollisionObject(c->object.get());
      PhysicsWorld::Unbind(*c->owner);
    }
    bodies.clear();
    colliders.clear();
  }

  void Build() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(ToBt(gravity));
    // Static colliders sleep; only moved objects get new bounds (see docs/physics.md).
    world->setForceUpdateAllAabbs(false);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  }

  // A fresh Bullet world once everything has left it: a reloaded scene then
  // steps exactly as it did the first time (Bullet's caches keep history).
  void RebuildIfEmpty() {
    if (world->getNumCollisionObjects() != 0) return;
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
    Build();
  }

  // --- Identification --------------------------------------------------------

  static Collider::Internal* AsCollider(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderOwner ? static_cast<Collider::Internal*>(o->getUserPointer()) : nullptr;
  }
  static Rigidbody::Internal* AsBody(const btCollisionObject* o) {
    return o->getUserIndex() == kBodyOwner ? static_cast<Rigidbody::Internal*>(o->getUserPointer()) : nullptr;
  }
  /// The collider behind a collision object; child is the compound child index.
  static Collider* ColliderOf(const btCollisionObject* o, int child) {
    if (Collider::Internal* c = AsCollider(o)) return c->owner;
    if (Rigidbody::Internal* b = AsBody(o)) {
      if (child >= 0 && child < static_cast<int>(b->parts.size())) return b->parts[child];
      if (b->parts.size() == 1) return b->parts[0];
    }
    return nullptr;
  }
  static Rigidbody* BodyOf(const btCollisionObject* o) {
    if (Collider::Internal* c = AsCollider(o)) return c->body;
    if (Rigidbody::Internal* b = AsBody(o)) return b->owner;
    return nullptr;
  }

  bool Ignored(std::uint32_t a, std::uint32_t b) const {
    if (a > b) std::swap(a, b);
    return std::binary_search(ignored.begin(), ignored.end(), std::make_pair(a, b));
  }

  // Serials of the colliders that make up a collision object.
  template <class F>
  static void ForEachSerial(const btCollisionObject* o, F&& f) {
    if (Collider::Internal* c = AsCollider(o)) {
      f(c->serial);
    } else if (Rigidbody::Internal* b = AsBody(o)) {
      for (Collider* part : b->parts) f(part->internal()->serial);
    }
  }

  bool MayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
    Rigidbody* ba = BodyOf(a);
    if (ba && ba == BodyOf(b)) return false;  // a body never touches its own colliders
    if (ignored.empty()) return true;
    bool ignore = false;
    ForEachSerial(a, [&](std::uint32_t sa) {
      ForEachSerial(b, [&](std::uint32_t sb) { ignore = ignore || Ignored(sa, sb); });
    });
    return !ignore;
  }

  // --- Shapes and placement ------------------------------------------------------

  static std::unique_ptr<btConvexShape> MakeCapsule(int axis, float radius, float height) {
    float r = std::max(radius, kMinExtent);
    float cylinder = std::max(0.0f, height - 2.0f * r);
    switch (axis) {
      case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
      case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      default: return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }

  static void BuildShape(Collider& c, Collider::Internal& ci) {
    Vector3 s = Abs(c.gameObject()->lossyScale());
    ci.builtScale = c.gameObject()->lossyScale();
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
      Vector3 half = Vector3::Scale(Abs(box->size()), s) * 0.5f;
      ci.shape = std::make_unique<btBoxShape>(
          btVector3(std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
      float r = std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z});
      ci.shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
      int axis = capsule->direction();
      float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      ci.shape = MakeCapsule(axis, std::fabs(capsule->radius()) * across, std::fabs(capsule->height()) * s[axis]);
    } else if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
      float across = std::max(s.x, s.z);
      float r = std::fabs(cc->radius) * across;
      float h = std::fabs(cc->height) * s.y;
      float skin = std::max(0.0f, cc->skinWidth) * kControllerPresenceSkins;
      ci.builtController = Vector3(cc->radius, cc->height, cc->skinWidth);
      ci.sweepShape = MakeCapsule(1, r, h);
      ci.shape = MakeCapsule(1, r + skin, h + 2.0f * skin);
    }
  }

  /// Where a collider's shape sits in the world (position of its centre, and
  /// its object's rotation; controllers stay upright).
  static btTransform ColliderFrame(const Collider& c) {
    const GameObject* go = c.gameObject();
    if (auto* cc = dynamic_cast<const CharacterController*>(&c)) {
      return btTransform(btQuaternion::getIdentity(), ToBt(go->TransformPoint(cc->center)));
    }
    return btTransform(ToBt(go->rotation()), ToBt(go->TransformPoint(c.center())));
  }

  static btTransform ObjectFrame(const GameObject* go) {
    return btTransform(ToBt(go->rotation()), ToBt(go->position()));
  }

  /// The world transform of a collider's shape as Bullet has it now.
  static btTransform ShapeWorldTransform(const Collider& c) {
    Collider::Internal* ci = c.internal();
    if (ci->object) return ci->object->getWorldTransform();
    Rigidbody::Internal* bi = ci->body->internal();
    if (bi->body->getCollisionShape() != bi->compound.get()) return bi->body->getWorldTransform();
    return bi->body->getWorldTransform() * bi->compound->getChildTransform(ci->childIndex);
  }

  static bool Contains(const Collider& c, const btVector3& point) {
    Collider::Internal* ci = c.internal();
    btVector3 p = ShapeWorldTransform(c).invXform(point);
    const btCollisionShape* shape = ci->shape.get();
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE: {
        btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        return std::fabs(p.x()) < h.x() && std::fabs(p.y()) < h.y() && std::fabs(p.z()) < h.z();
      }
      case SPHERE_SHAPE_PROXYTYPE: {
        float r = static_cast<const btSphereShape*>(shape)->getRadius();
        return p.length2() < r * r;
      }
      case CAPSULE_SHAPE_PROXYTYPE: {
        auto* capsule = static_cast<const btCapsuleShape*>(shape);
        int axis = capsule->getUpAxis();
        float hh = capsule->getHalfHeight();
        float r = capsule->getRadius();
        btVector3 q = p;
        q[axis] = std::clamp(static_cast<float>(p[axis]), -hh, hh);
        return (p - q).length2() < r * r;
      }
      default:
        return false;
    }
  }

  // --- Colliders -------------------------------------------------------------------

  /// The nearest enabled body at or above the object, if any.
  static Rigidbody* FindBody(GameObject* go) {
    for (; go; go = go->parent()) {
      for (const auto& comp : go->components()) {
        auto* rb = dynamic_cast<Rigidbody*>(comp.get());
        if (rb && rb->internal()) return rb;
      }
    }
    return nullptr;
  }

  /// Puts a collider into the world: a part of its body's compound, or an own
  /// collision object (static, a trigger following its body, or a controller).
  void Place(Collider& c) {
    Collider::Internal& ci = *c.internal();
    if (!(c.gameObject()->lossyScale() == ci.builtScale)) BuildShape(c, ci);
    ci.body = ci.controller ? nullptr : FindBody(c.gameObject());
    ci.childIndex = -1;
    if (ci.body && !ci.trigger) {
      Rigidbody::Internal& bi = *ci.body->internal();
      bi.parts.push_back(&c);
      RebuildCompound(bi);
      return;
    }
    if (ci.body) ci.body->internal()->followers.push_back(&c);
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(ci.shape.get());
    object->setWorldTransform(ColliderFrame(c));
    object->setInterpolationWorldTransform(object->getWorldTransform());
    object->setUserPointer(&ci);
    object->setUserIndex(kColliderOwner);
    object->setFriction(0.5f);
    bool moving = ci.body || ci.controller;
    int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (ci.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    if (moving) {
      world->addCollisionObject(object.get(), kMovingGroup, kAllGroups);
      object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      world->addCollisionObject(object.get(), kStaticGroup, kAllGroups ^ kStaticGroup);
      object->forceActivationState(ISLAND_SLEEPING);
    }
    ci.object = std::move(object);
    std::vector<Tracked>& list = moving ? movers : statics;
    ci.listIndex = static_cast<int>(list.size());
    list.push_back({c.gameObject(), ChainVersion(c.gameObject()), &ci});
    if (!moving) c.gameObject()->WatchPlacement();
  }

  static bool IsMoving(const Collider::Internal& ci) { return ci.body || ci.controller; }

  void Unlist(Collider::Internal& ci) {
    if (ci.listIndex < 0) return;
    std::vector<Tracked>& list = IsMoving(ci) ? movers : statics;
    if (&list == &statics) list[ci.listIndex].go->UnwatchPlacement();
    list[ci.listIndex] = list.back();
    list[ci.listIndex].collider->listIndex = ci.listIndex;
    list.pop_back();
    ci.listIndex = -1;
  }

  /// Takes a collider out of the world (its body's compound or its own object).
  void Unplace(Collider& c) {
    Collider::Internal& ci = *c.internal();
    if (ci.object) {
      Unlist(ci);
      world->removeCollisionObject(ci.object.get());
      ci.object.reset();
    }
    if (ci.body) {
      Rigidbody::Internal& bi = *ci.body->internal();
      std::erase(bi.followers, &c);
      auto part = std::find(bi.parts.begin(), bi.parts.end(), &c);
      if (part != bi.parts.end()) {
        bi.parts.erase(part);
        RebuildCompound(bi);
      }
    }
    ci.body = nullptr;
    ci.childIndex = -1;
  }

  void ReplaceShape(Collider& c) {
    Collider::Internal& ci = *c.internal();
    std::unique_ptr<btConvexShape> old = std::move(ci.shape);
    std::unique_ptr<btConvexShape> oldSweep = std::move(ci.sweepShape);
    BuildShape(c, ci);
    if (ci.object) {
      ci.object->setCollisionShape(ci.shape.get());
      ci.object->setWorldTransform(ColliderFrame(c));
      // Cached pair algorithms may hold on to the old shape.
      broadphase->getOverlappingPairCache()->cleanProxyFromPairs(ci.object->getBroadphaseHandle(), dispatcher.get());
      world->updateSingleAabb(ci.object.get());
    } else if (ci.body) {
      RebuildCompound(*ci.body->internal());
    }
  }

  // --- Bodies -----------------------------------------------------------------------

  void RebuildCompound(Rigidbody::Internal& bi) {
    btCompoundShape& compound = *bi.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    btTransform toBody = ObjectFrame(bi.owner->gameObject()).inverse();
    for (std::size_t i = 0; i < bi.parts.size(); ++i) {
      Collider& part = *bi.parts[i];
      part.internal()->childIndex = static_cast<int>(i);
      compound.addChildShape(toBody * ColliderFrame(part), part.internal()->shape.get());
    }
    compound.recalculateLocalAabb();
    // One collider at the body's own origin: Bullet gets its shape itself, as
    // compound shapes cost noticeably more in contacts and ray casts.
    btCollisionShape* use = &compound;
    if (bi.parts.size() == 1) {
      const btTransform& t = compound.getChildTransform(0);
      if (t.getOrigin().length2() < 1e-12f && t.getRotation().getAngle() < 1e-6f) use = bi.parts[0]->internal()->shape.get();
    }
    bi.body->setCollisionShape(use);
    UpdateMass(bi);
    if (btBroadphaseProxy* proxy = bi.body->getBroadphaseHandle()) {
      broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
      world->updateSingleAabb(bi.body.get());
      bi.body->activate(true);
    }
  }

  /// Colliders on child objects may have moved inside their body.
  void FollowChildParts(Rigidbody::Internal& bi) {
    btCompoundShape& compound = *bi.compound;
    btTransform toBody = ObjectFrame(bi.owner->gameObject()).inverse();
    bool direct = bi.body->getCollisionShape() != &compound;
    bool moved = false;
    for (std::size_t i = 0; i < bi.parts.size(); ++i) {
      btTransform t = toBody * ColliderFrame(*bi.parts[i]);
      const btTransform& was = compound.getChildTransform(static_cast<int>(i));
      if (t.getOrigin() == was.getOrigin() && t.getBasis() == was.getBasis()) continue;
      if (direct) {
        RebuildCompound(bi);  // no longer at the body's origin
        return;
      }
      compound.updateChildTransform(static_cast<int>(i), t, false);
      moved = true;
    }
    if (moved) compound.recalculateLocalAabb();
  }

  void UpdateMass(Rigidbody::Internal& bi) {
    Rigidbody& rb = *bi.owner;
    btRigidBody& body = *bi.body;
    if (rb.isKinematic()) {
      body.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
      float mass = std::max(rb.mass(), 1e-6f);
      btVector3 inertia(0, 0, 0);
      if (!bi.parts.empty()) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
      body.setMassProps(mass, inertia);
    }
    body.updateInertiaTensor();
    float angular = rb.freezeRotation() ? 0.0f : 1.0f;
    body.setAngularFactor(btVector3(angular, angular, angular));
    if (rb.freezeRotation()) body.setAngularVelocity(btVector3(0, 0, 0));
    // Drag as a loss rate per second: Bullet's damping d keeps (1 - d)^t.
    float linear = 1.0f - std::exp(-std::max(0.0f, rb.drag()));
    body.setDamping(linear, 1.0f - std::exp(-0.05f));
    bool gravityOn = rb.useGravity() && !rb.isKinematic();
    body.setGravity(gravityOn ? ToBt(gravity) : btVector3(0, 0, 0));
  }

  /// Adds the body to Bullet with the flags of its kinematic switch. Switching
  /// happens by taking the body out and adding it again: Bullet files bodies as
  /// static or moving when they are added.
  void AddToWorld(Rigidbody::Internal& bi) {
    Rigidbody& rb = *bi.owner;
    btRigidBody& body = *bi.body;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    UpdateMass(bi);
    world->addRigidBody(&body, kMovingGroup, kAllGroups);
    if (rb.isKinematic()) {
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0);
    }
    body.setInterpolationWorldTransform(body.getWorldTransform());
  }

  /// The colliders of the subtree whose nearest body is this one.
  void GatherParts(Rigidbody& rb) {
    GameObject* root = rb.gameObject();
    root->ForEachInSubtree([&](GameObject* go) {
      for (std::size_t i = 0; i < go->components().size(); ++i) {
        auto* c = dynamic_cast<Collider*>(go->components()[i].get());
        if (!c || !c->internal() || c->internal()->controller) continue;
        if (FindBody(go) != &rb) continue;
        Unplace(*c);
        Place(*c);
      }
    });
  }

  // --- Sync before a step or a query ----------------------------------------------

  void PlaceBody(Rigidbody::Internal& bi, const btTransform& t) {
    btRigidBody& body = *bi.body;
    body.setWorldTransform(t);
    if (!bi.owner->isKinematic()) {
      // A teleport: no interpolation from the old place, velocity kept.
      body.setInterpolationWorldTransform(t);
      body.setInterpolationLinearVelocity(body.getLinearVelocity());
      body.setInterpolationAngularVelocity(body.getAngularVelocity());
      body.activate(true);
    }
    world->updateSingleAabb(&body);
  }

  /// Changes with the body's object, its ancestors, and the objects between
  /// the body and colliders on its children.
  static std::uint64_t BodyVersion(const Rigidbody::Internal& b) {
    const GameObject* root = b.owner->gameObject();
    std::uint64_t v = ChainVersion(root);
    for (const Collider* part : b.parts) {
      for (const GameObject* go = part->gameObject(); go && go != root; go = go->parent()) v += go->transformVersion() + 1;
    }
    return v;
  }

  void SyncBodies() {
    for (auto& b : bodies) {
      GameObject* go = b->owner->gameObject();
      std::uint64_t v = BodyVersion(*b);
      if (v == b->seen && !b->hasMoveTarget) continue;
      bool reshaped = false;
      bool childParts = false;
      for (Collider* part : b->parts) {
        Collider::Internal& pi = *part->internal();
        if (!(part->gameObject()->lossyScale() == pi.builtScale)) {
          BuildShape(*part, pi);
          reshaped = true;
        }
        childParts = childParts || part->gameObject() != go;
      }
      if (reshaped) {
        RebuildCompound(*b);
      } else if (childParts) {
        FollowChildParts(*b);
      }
      btTransform t = ObjectFrame(go);
      if (b->hasMoveTarget) t.setOrigin(ToBt(b->moveTarget));
      PlaceBody(*b, t);
      b->seen = v;
    }
  }

  /// Colliders with own objects follow their objects. Index loops: a collider
  /// re-parented under a body leaves its list while the loop runs.
  void SyncColliders(std::vector<Tracked>& list) {
    // The objects lie all over the heap, so ask for them a few entries ahead.
    // The version and parent fields sit past the first cache lines of an
    // object (its name and tag come first), hence the whole object is asked for.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i + kAhead < list.size()) {
        const char* ahead = reinterpret_cast<const char*>(list[i + kAhead].go);
        for (std::size_t at = 0; at < sizeof(GameObject); at += 64) __builtin_prefetch(ahead + at);
      }
      Collider::Internal* c = list[i].collider;
      SyncTracked(list, i);
      if (i < list.size() && list[i].collider != c) --i;  // re-placed: another one took its place
    }
  }

  /// One listed collider follows its object, or is placed anew when it was
  /// re-parented under (or away from) a body.
  void SyncTracked(std::vector<Tracked>& list, std::size_t i) {
    GameObject* go = list[i].go;
    std::uint64_t v = ChainVersion(go);
    if (v == list[i].seen) return;
    list[i].seen = v;
    Collider::Internal* c = list[i].collider;
    if (!c->controller && FindBody(go) != c->body) {
      Collider& moved = *c->owner;
      Unplace(moved);
      Place(moved);
      return;
    }
    if (!(go->lossyScale() == c->builtScale)) ReplaceShape(*c->owner);
    btTransform t = ColliderFrame(*c->owner);
    c->object->setWorldTransform(t);
    if (!IsMoving(*c)) c->object->setInterpolationWorldTransform(t);
    world->updateSingleAabb(c->object.get());
  }

  bool InStatics(const Collider::Internal* ci) const {
    return ci && ci->object && !IsMoving(*ci) && ci->listIndex >= 0 &&
           static_cast<std::size_t>(ci->listIndex) < statics.size() && statics[ci->listIndex].collider == ci;
  }

  /// Static colliders whose object, or an ancestor of it, was moved or
  /// re-parented since the last step follow it; the others are not looked at,
  /// so a large level costs nothing here while it stands still.
  void SyncMovedStatics() {
    GameObject::TakeMovedObjects(movedObjects);
    movedStatics.clear();
    for (ObjectId id : movedObjects) {
      auto* root = dynamic_cast<GameObject*>(Object::Resolve(id));
      if (!root) continue;  // destroyed since
      root->ForEachInSubtree([&](GameObject* go) {
        if (!go->placementWatched()) return;
        for (const auto& comp : go->components()) {
          auto* c = dynamic_cast<Collider*>(comp.get());
          if (c && InStatics(c->internal())) movedStatics.push_back(c->internal());
        }
      });
    }
    // In list order, as a pass over the whole list would take them.
    std::sort(movedStatics.begin(), movedStatics.end(),
              [](const Collider::Internal* a, const Collider::Internal* b) { return a->listIndex < b->listIndex; });
    movedStatics.erase(std::unique(movedStatics.begin(), movedStatics.end()), movedStatics.end());
    for (Collider::Internal* ci : movedStatics) {
      // An earlier one re-placed may have moved this one within the list.
      if (InStatics(ci)) SyncTracked(statics, static_cast<std::size_t>(ci->listIndex));
    }
  }

  /// Before a query between steps: what moves is placed where scripts put it.
  void SyncMoving() {
    SyncBodies();
    SyncColliders(movers);
  }

  // --- After a step ---------------------------------------------------------------------

  void WriteBack() {
    for (auto& b : bodies) {
      Rigidbody& rb = *b->owner;
      GameObject* go = rb.gameObject();
      if (rb.isKinematic()) {
        if (b->hasMoveTarget) go->setPosition(b->moveTarget);
      } else if (b->body->isActive() || b->hasMoveTarget) {
        const btTransform& t = b->body->getWorldTransform();
        Vector3 p = FromBt(t.getOrigin());
        if (!(go->position() == p)) go->setPosition(p);
        if (!rb.freezeRotation()) {
          Quaternion q = FromBt(t.getRotation());
          if (!(go->rotation() == q)) go->setRotation(q);
        }
      }
      b->hasMoveTarget = false;
      b->seen = BodyVersion(*b);
    }
  }

  // --- Contacts ---------------------------------------------------------------------------

  void AddRawPoint(Collider* ca, Collider* cb, const btManifoldPoint& pt, bool flipped) {
    std::uint32_t sa = ca->internal()->serial;
    std::uint32_t sb = cb->internal()->serial;
    bool trigger = ca->isTrigger() || cb->isTrigger();
    if (sa > sb) {
      std::swap(ca, cb);
      std::swap(sa, sb);
      flipped = !flipped;
    }
    PairKey key{sa, sb, trigger};
    if (raw.empty() || !(raw.back().key == key)) {
      RawPair r;
      r.key = key;
      r.ca = ca;
      r.cb = cb;
      r.contactBegin = static_cast<int>(contacts.size());
      r.order = static_cast<int>(raw.size());
      raw.push_back(r);
    }
    if (trigger) return;
    // Bullet's normal points from body 1 towards body 0; ours from the other
    // collider towards the one that hears the callback (ca).
    btVector3 normal = flipped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
    ContactPoint cp;
    cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
    cp.normal = FromBt(normal);
    cp.separation = pt.getDistance();
    contacts.push_back(cp);
    ++raw.back().contactCount;
  }

  void CollectTouching() {
    raw.clear();
    contacts.clear();
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      // The broadphase only says the bounds overlap: a manifold may hold no
      // point, or only points that are still apart.
      int n = m->getNumContacts();
      if (n == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      for (int j = 0; j < n; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        Collider* c0 = ColliderOf(o0, pt.m_index0);
        Collider* c1 = ColliderOf(o1, pt.m_index1);
        if (!c0 || !c1) continue;
        bool trigger = c0->isTrigger() || c1->isTrigger();
        if (pt.getDistance() >= (trigger ? 0.0f : kContactOffset)) continue;
        AddRawPoint(c0, c1, pt, false);
      }
    }
    // std::sort with a full order (stable_sort would allocate every step).
    std::sort(raw.begin(), raw.end(), [](const RawPair& x, const RawPair& y) {
      if (x.key == y.key) return x.order < y.order;
      return x.key < y.key;
    });
    std::swap(previous, touching);
    touching.clear();
    for (std::size_t i = 0; i < raw.size();) {
      std::size_t j = i + 1;
      while (j < raw.size() && raw[j].key == raw[i].key) ++j;
      PairState s;
      s.key = raw[i].key;
      s.ca = raw[i].ca;
      s.cb = raw[i].cb;
      s.ida = s.ca->id();
      s.idb = s.cb->id();
      s.rawBegin = static_cast<int>(i);
      s.rawEnd = static_cast<int>(j);
      touching.push_back(s);
      i = j;
    }
  }

  /// Enter, stay and exit from the pairs of the last step and of this one, in
  /// the order of the pair keys.
  void DiffPairs() {
    events.clear();
    std::size_t p = 0, t = 0;
    while (p < previous.size() || t < touching.size()) {
      if (t == touching.size() || (p < previous.size() && previous[p].key < touching[t].key)) {
        const PairState& old = previous[p];
        if (old.entered && !old.exited) events.push_back({EventKind::Exit, static_cast<int>(p)});
        ++p;
      } else if (p == previous.size() || touching[t].key < previous[p].key) {
        events.push_back({EventKind::Enter, static_cast<int>(t)});
        ++t;
      } else {
        const PairState& old = previous[p];
        if (old.entered && !old.exited) {
          touching[t].entered = true;
          events.push_back({EventKind::Stay, static_cast<int>(t)});
        } else {
          events.push_back({EventKind::Enter, static_cast<int>(t)});
        }
        ++p;
        ++t;
      }
    }
  }

  static bool Alive(Collider* c, ObjectId id) { return Object::Resolve(id) == c && c->internal(); }

  // --- Delivery -----------------------------------------------------------------------------

  template <class F>
  void CallOn(GameObject* go, const char* name, F&& call) {
    if (!go || !go->activeInHierarchy()) return;
    if (unloading && go->scene() == unloading) return;
    // Index loop: a callback may add components.
    for (std::size_t i = 0; i < go->components().size(); ++i) {
      Component* comp = go->components()[i].get();
      if (comp->destroyRequested()) continue;
      SafeCall(*comp, name, [&] { call(*comp); });
    }
  }

  /// Calls the components of the collider's object and, when the collider sits
  /// on a child, those of its body's object too.
  template <class F>
  void CallReceivers(Collider* self, Rigidbody* body, const char* name, F&& call) {
    GameObject* go = self->gameObject();
    CallOn(go, name, call);
    if (body && body->gameObject() != go) CallOn(body->gameObject(), name, call);
  }

  static const char* TriggerName(EventKind k) {
    return k == EventKind::Enter ? "OnTriggerEnter" : k == EventKind::Stay ? "OnTriggerStay" : "OnTriggerExit";
  }
  static const char* CollisionName(EventKind k) {
    return k == EventKind::Enter ? "OnCollisionEnter" : k == EventKind::Stay ? "OnCollisionStay" : "OnCollisionExit";
  }

  void SendTrigger(EventKind kind, Collider* self, Rigidbody* selfBody, Collider* other) {
    CallReceivers(self, selfBody, TriggerName(kind), [&](Component& c) {
      if (kind == EventKind::Enter) c.OnTriggerEnter(other);
      else if (kind == EventKind::Stay) c.OnTriggerStay(other);
      else c.OnTriggerExit(other);
    });
  }

  void SendCollision(EventKind kind, Collider* self, Rigidbody* selfBody, const Collision& info) {
    CallReceivers(self, selfBody, CollisionName(kind), [&](Component& c) {
      if (kind == EventKind::Enter) c.OnCollisionEnter(info);
      else if (kind == EventKind::Stay) c.OnCollisionStay(info);
      else c.OnCollisionExit(info);
    });
  }

  static Vector3 PreStepVelocity(Rigidbody* rb) {
    return rb && rb->internal() ? FromBt(rb->internal()->preStepVelocity) : Vector3();
  }

  /// The collision as the side `self` sees it: `other` hit it.
  void FillCollision(Collision& info, const PairState& s, bool selfIsA) {
    Collider* other = selfIsA ? s.cb : s.ca;
    Collider* self = selfIsA ? s.ca : s.cb;
    info.collider = other;
    info.gameObject = other->gameObject();
    info.rigidbody = other->attachedRigidbody();
    info.relativeVelocity = PreStepVelocity(info.rigidbody) - PreStepVelocity(self->attachedRigidbody());
    info.contacts.clear();
    for (int r = s.rawBegin; r < s.rawEnd; ++r) {
      for (int k = 0; k < raw[r].contactCount; ++k) {
        ContactPoint cp = contacts[raw[r].contactBegin + k];
        if (!selfIsA) cp.normal = -cp.normal;
        info.contacts.push_back(cp);
      }
    }
  }

  bool StillOn(const PairState& s) const { return !s.exited && Alive(s.ca, s.ida) && Alive(s.cb, s.idb); }

  void DeliverSide(EventKind kind, PairState& s, bool sideA, Collision& info, bool withContacts) {
    Collider* self = sideA ? s.ca : s.cb;
    Collider* other = sideA ? s.cb : s.ca;
    Rigidbody* body = self->attachedRigidbody();
    if (s.key.trigger) {
      SendTrigger(kind, self, body, other);
    } else {
      if (withContacts) {
        FillCollision(info, s, sideA);
      } else {
        info.collider = other;
        info.gameObject = other->gameObject();
        info.rigidbody = other->attachedRigidbody();
        info.relativeVelocity = Vector3();
        info.contacts.clear();
      }
      SendCollision(kind, self, body, info);
    }
  }

  void Deliver() {
    for (const Event& e : events) {
      if (e.kind == EventKind::Exit) {
        // Both sides are still in the world, merely apart.
        PairState s = previous[e.pair];
        if (!Alive(s.ca, s.ida) || !Alive(s.cb, s.idb)) continue;
        DeliverSide(EventKind::Exit, s, true, collision, false);
        if (Alive(s.ca, s.ida) && Alive(s.cb, s.idb)) DeliverSide(EventKind::Exit, s, false, collision, false);
        continue;
      }
      PairState& s = touching[e.pair];
      if (!StillOn(s)) continue;
      s.entered = true;
      DeliverSide(e.kind, s, true, collision, true);
      if (StillOn(s)) DeliverSide(e.kind, s, false, collision, true);
    }
  }

  /// A collider leaves: each pair it was in hears its exit now.
  void DeliverExitsOf(std::uint32_t serial) {
    for (std::size_t i = 0; i < touching.size(); ++i) {
      PairState& s = touching[i];
      if (s.key.a != serial && s.key.b != serial) continue;
      if (!s.entered || s.exited) continue;
      s.exited = true;
      PairState copy = s;
      if (Object::Resolve(copy.ida) == copy.ca) DeliverSide(EventKind::Exit, copy, true, exitCollision, false);
      if (Object::Resolve(copy.idb) == copy.cb) DeliverSide(EventKind::Exit, copy, false, exitCollision, false);
    }
  }

  void Step(float dt) {
    SyncBodies();
    SyncColliders(movers);
    SyncMovedStatics();
    for (auto& b : bodies) b->preStepVelocity = b->body->getLinearVelocity();
    // One step of exactly dt: no sub-stepping, no interpolation.
    world->stepSimulation(dt, 0, dt);
    WriteBack();
    CollectTouching();
    DiffPairs();
    Deliver();
  }

  // --- Queries ------------------------------------------------------------------------------

  struct RayCallback : btCollisionWorld::RayResultCallback {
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

  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit) {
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

  struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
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

  int MoveController(CharacterController& cc, Vector3 displacement, bool& grounded) {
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
};

// --- PhysicsWorld ------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() { return Engine::Get().System<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::Unbind(Collider& c) { c.internal_ = nullptr; }
void PhysicsWorld::Unbind(Rigidbody& b) { b.internal_ = nullptr; }

void PhysicsWorld::FixedStep(float dt) {
  impl_->unloading = nullptr;
  impl_->Step(dt);
}

void PhysicsWorld::SceneUnloading(Scene& scene) { impl_->unloading = &scene; }
void PhysicsWorld::SceneLoaded(Scene&) { impl_->unloading = nullptr; }

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.internal_) return;
  Impl& w = *impl_;
  w.RebuildIfEmpty();
  if (c.serial_ == 0) c.serial_ = w.nextSerial++;
  auto ci = std::make_unique<Collider::Internal>();
  ci->owner = &c;
  ci->id = c.id();
  ci->serial = c.serial_;
  ci->controller = dynamic_cast<CharacterController*>(&c) != nullptr;
  ci->trigger = !ci->controller && c.isTrigger();
  Impl::BuildShape(c, *ci);
  c.internal_ = ci.get();
  w.colliders.push_back(std::move(ci));
  w.Place(c);
}

void PhysicsWorld::RemoveCollider(Collider& c, bool deliverExits) {
  if (!c.internal_) return;
  Impl& w = *impl_;
  if (deliverExits) w.DeliverExitsOf(c.internal_->serial);
  if (!c.internal_) return;  // an exit callback took it out already
  w.Unplace(c);
  Collider::Internal* ci = c.internal_;
  c.internal_ = nullptr;
  std::erase_if(w.colliders, [ci](const auto& p) { return p.get() == ci; });
}

void PhysicsWorld::ColliderChanged(Collider& c) {
  if (!c.internal_) return;
  Impl& w = *impl_;
  bool trigger = !c.internal_->controller && c.isTrigger();
  if (trigger != c.internal_->trigger) {
    // A trigger on a body is a separate object, a solid collider a part of its
    // compound: the collider moves between the two.
    w.Unplace(c);
    c.internal_->trigger = trigger;
    Impl::BuildShape(c, *c.internal_);
    w.Place(c);
    return;
  }
  w.ReplaceShape(c);
}

void PhysicsWorld::Forget(Collider& c) {
  Impl& w = *impl_;
  std::uint32_t s = c.serial_;
  if (s != 0) std::erase_if(w.ignored, [s](const auto& p) { return p.first == s || p.second == s; });
  RemoveCollider(c, false);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.internal_) return;
  Impl& w = *impl_;
  w.RebuildIfEmpty();
  auto bi = std::make_unique<Rigidbody::Internal>();
  bi->owner = &rb;
  bi->id = rb.id();
  bi->compound = std::make_unique<btCompoundShape>(true, 0);
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, bi->compound.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = Impl::ObjectFrame(rb.gameObject());
  info.m_friction = 0.5f;
  bi->body = std::make_unique<btRigidBody>(info);
  bi->body->setUserPointer(bi.get());
  bi->body->setUserIndex(kBodyOwner);
  // Gravity is ours per body (the built-in switch), never the world's.
  bi->body->setFlags(bi->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.internal_ = bi.get();
  Rigidbody::Internal& ref = *bi;
  w.bodies.push_back(std::move(bi));
  w.AddToWorld(ref);
  w.GatherParts(rb);
  ref.seen = Impl::BodyVersion(ref);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb, bool deliverExits) {
  if (!rb.internal_) return;
  Impl& w = *impl_;
  Rigidbody::Internal* bi = rb.internal_;
  if (deliverExits) {
    std::vector<Collider*> carried = bi->parts;
    carried.insert(carried.end(), bi->followers.begin(), bi->followers.end());
    for (Collider* c : carried) {
      if (c->internal()) w.DeliverExitsOf(c->internal()->serial);
    }
    if (!rb.internal_) return;
  }
  std::vector<Collider*> carried = bi->parts;
  carried.insert(carried.end(), bi->followers.begin(), bi->followers.end());
  for (Collider* c : carried) w.Unplace(*c);
  w.world->removeRigidBody(bi->body.get());
  rb.internal_ = nullptr;
  // Its colliders stay: static now, or carried by a body further up.
  for (Collider* c : carried) {
    if (c->internal()) w.Place(*c);
  }
  std::erase_if(w.bodies, [bi](const auto& p) { return p.get() == bi; });
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
  Rigidbody::Internal* bi = rb.internal_;
  if (!bi) return;
  Impl& w = *impl_;
  bool kinematicNow = (bi->body->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
  if (kinematicNow != rb.isKinematic()) {
    w.world->removeRigidBody(bi->body.get());
    bi->body->setLinearVelocity(btVector3(0, 0, 0));
    bi->body->setAngularVelocity(btVector3(0, 0, 0));
    w.AddToWorld(*bi);
    return;
  }
  w.UpdateMass(*bi);
  if (!rb.isKinematic()) bi->body->activate(true);
}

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

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

}  // namespace cd
