// Colliders and bodies joining, changing and leaving the world.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace cd {

namespace {
/// Takes one entry out of a map of an object's colliders or bodies.
template <class T>
void EraseEntry(std::unordered_multimap<const GameObject*, T*>& map, const GameObject* go, const T* value) {
  // One object can carry several colliders or bodies, so the entry is found by its pointer within
  // the key's range; erasing by key would drop its siblings too. Erasing invalidates the iterator,
  // hence the return straight after. A value that is not in the map changes nothing.
  auto [begin, end] = map.equal_range(go);
  for (auto it = begin; it != end; ++it) {
    if (it->second == value) {
      map.erase(it);
      return;
    }
  }
}
}  // namespace

// The user index is the tag that makes the cast from the untyped user pointer valid: AddBody and
// Place set tag and pointer together. An object with another tag gives null, so callers can try
// AsCollider and AsBody in turn.
Collider::Internal* PhysicsWorld::Impl::AsCollider(const btCollisionObject* o) {
  return o->getUserIndex() == kColliderOwner ? static_cast<Collider::Internal*>(o->getUserPointer()) : nullptr;
}

Rigidbody::Internal* PhysicsWorld::Impl::AsBody(const btCollisionObject* o) {
  return o->getUserIndex() == kBodyOwner ? static_cast<Rigidbody::Internal*>(o->getUserPointer()) : nullptr;
}

// For a body, the child number indexes `parts`, which works because RebuildCompound adds the
// compound's children in that order. Without a usable number, a body with one part still has a
// clear answer; with three parts, child 2 gives parts[2] but child -1 gives null.
Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int child) {
  if (Collider::Internal* c = AsCollider(o)) return c->owner;
  if (Rigidbody::Internal* b = AsBody(o)) {
    if (child >= 0 && child < static_cast<int>(b->parts.size())) return b->parts[child];
    if (b->parts.size() == 1) return b->parts[0];
  }
  return nullptr;
}

Rigidbody* PhysicsWorld::Impl::BodyOf(const btCollisionObject* o) {
  // A trigger that rides a body has its own collision object but still answers with that body; a
  // static collider or a controller answers null.
  if (Collider::Internal* c = AsCollider(o)) return c->body;
  if (Rigidbody::Internal* b = AsBody(o)) return b->owner;
  return nullptr;
}

bool PhysicsWorld::Impl::Ignored(std::uint32_t a, std::uint32_t b) const {
  // Pairs are stored sorted, smaller serial first, so the arguments are put in the same order
  // before the search: (7, 3) is looked up as (3, 7).
  if (a > b) std::swap(a, b);
  return std::binary_search(ignored.begin(), ignored.end(), std::make_pair(a, b));
}

template <class F>
void PhysicsWorld::Impl::ForEachSerial(const btCollisionObject* o, F&& f) {
  if (Collider::Internal* c = AsCollider(o)) {
    f(c->serial);
  } else if (Rigidbody::Internal* b = AsBody(o)) {
    // A body's object stands for all its solid parts. Triggers on the body are left out, as they
    // have collision objects of their own.
    for (Collider* part : b->parts) f(part->internal()->serial);
  }
}

bool PhysicsWorld::Impl::MayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
  Rigidbody* ba = BodyOf(a);
  if (ba && ba == BodyOf(b)) return false;  // a body never touches its own colliders
  if (ignored.empty()) return true;
  bool ignore = false;
  // One ignored pair of parts sets the two whole objects apart. Two parts against three take at
  // most six lookups, and none after the first match.
  ForEachSerial(
      a, [&](std::uint32_t sa) { ForEachSerial(b, [&](std::uint32_t sb) { ignore = ignore || Ignored(sa, sb); }); });
  return !ignore;
}

std::unique_ptr<btConvexShape> PhysicsWorld::Impl::MakeCapsule(int axis, float radius, float height) {
  // `height` is the full height with both caps, while Bullet takes the length of the cylinder
  // between them: radius 0.5 and height 2 give a cylinder of 1. A height below two radii gives 0,
  // which leaves a sphere.
  float r = std::max(radius, kMinExtent);
  float cylinder = std::max(0.0f, height - 2.0f * r);
  switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default: return std::make_unique<btCapsuleShape>(r, cylinder);
  }
}

void PhysicsWorld::Impl::BuildShape(Collider& c, Collider::Internal& ci) {
  // Bullet's transforms carry no scale, so it is baked into the shape here. A mirrored axis counts
  // by its size, but builtScale keeps the signed value because Place compares it with the object's
  // scale to tell whether the shape is out of date.
  Vector3 s = Abs(c.gameObject()->lossyScale());
  ci.builtScale = c.gameObject()->lossyScale();
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    Vector3 half = Vector3::Scale(Abs(box->size()), s) * 0.5f;
    ci.shape = std::make_unique<btBoxShape>(
        btVector3(std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)));
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) becomes
    // 1.5.
    float r = std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z});
    ci.shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
    int axis = capsule->direction();
    // The two axes other than the capsule's own: for axis 1 they are 2 and 0. The larger widens
    // the radius, while the height follows the scale along the axis.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    ci.shape = MakeCapsule(axis, std::fabs(capsule->radius()) * across, std::fabs(capsule->height()) * s[axis]);
  } else if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
    float across = std::max(s.x, s.z);
    float r = std::fabs(cc->radius) * across;
    float h = std::fabs(cc->height) * s.y;
    float skin = std::max(0.0f, cc->skinWidth) * kControllerPresenceSkins;
    // The raw fields, before scale, are what MoveController compares to notice an edit, so they
    // must be stored in the same form here.
    ci.builtController = Vector3(cc->radius, cc->height, cc->skinWidth);
    ci.sweepShape = MakeCapsule(1, r, h);
    // Moves sweep the bare capsule, while others meet one grown by `skin` all round. The height
    // grows by twice that so the cylinder keeps its length: radius 0.5, height 2 and a skin of 0.1
    // give 0.6 and 2.2, and both cylinders are 1 long.
    ci.shape = MakeCapsule(1, r + skin, h + 2.0f * skin);
  }
  if (ci.shape) NoteContainment(ci);
}

btTransform PhysicsWorld::Impl::ColliderFrame(const Collider& c) {
  const GameObject* go = c.gameObject();
  // A controller's capsule stays upright however its object is turned, so its frame takes the
  // position of the centre and no rotation.
  if (c.internal() && c.internal()->controller) {
    const auto& cc = static_cast<const CharacterController&>(c);
    return btTransform(btQuaternion::getIdentity(), ToBt(go->TransformPoint(cc.center)));
  }
  return btTransform(ToBt(go->rotation()), ToBt(go->TransformPoint(c.center())));
}

btTransform PhysicsWorld::Impl::ObjectFrame(const GameObject* go) {
  return btTransform(ToBt(go->rotation()), ToBt(go->position()));
}

void PhysicsWorld::Impl::NoteContainment(Collider::Internal& ci) {
  const btCollisionShape* shape = ci.shape.get();
  // Contains reads these fields instead of the shape, so the layout must match its switch: half
  // extents for a box, radius in x for a sphere, half cylinder length in x and radius in y for a
  // capsule. It must be redone whenever the shape is rebuilt; BuildShape does so at its end.
  ci.containType = shape->getShapeType();
  switch (ci.containType) {
    case BOX_SHAPE_PROXYTYPE: ci.containSize = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(); break;
    case SPHERE_SHAPE_PROXYTYPE:
      ci.containSize = btVector3(static_cast<const btSphereShape*>(shape)->getRadius(), 0, 0);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* capsule = static_cast<const btCapsuleShape*>(shape);
      ci.capsuleAxis = capsule->getUpAxis();
      ci.containSize = btVector3(capsule->getHalfHeight(), capsule->getRadius(), 0);
      break;
    }
    default: break;
  }
}

Rigidbody* PhysicsWorld::Impl::FindBody(GameObject* go) const {
  // The search starts at the object itself and climbs, so the nearest body wins: a child with its
  // own body keeps its colliders from a body on the parent.
  for (; go; go = go->parent()) {
    auto [begin, end] = bodiesOn.equal_range(go);
    if (begin == end) continue;
    if (std::next(begin) == end) return begin->second;
    // Several bodies on one object: the first of its components wins.
    for (const auto& comp : go->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      // A body that has no internals is not in the world and is passed over. If none on this
      // object qualifies, the climb goes on to the parent.
      if (rb && rb->internal()) return rb;
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::Place(Collider& c) {
  ++changes.count;
  Collider::Internal& ci = *c.internal();
  if (!(c.gameObject()->lossyScale() == ci.builtScale)) BuildShape(c, ci);
  ci.body = ci.controller ? nullptr : FindBody(c.gameObject());
  ci.childIndex = -1;
  Watch(ci, c.gameObject());
  // A solid collider on a body becomes a child of the body's compound and gets no collision
  // object. Statics, triggers and controllers go on to get their own object below.
  if (ci.body && !ci.trigger) {
    Rigidbody::Internal& bi = *ci.body->internal();
    bi.parts.push_back(&c);
    bi.noted = true;  // its version now counts the part's objects too
    RebuildCompound(bi);
    return;
  }
  // The body lists its triggers so that RemoveBody can find them and place them anew.
  if (ci.body) ci.body->internal()->followers.push_back(&c);
  auto object = std::make_unique<btCollisionObject>();
  // Shape and transform must be set before the object joins the world, which computes its
  // broadphase bounds from both.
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
    // Static objects are masked out of each other's pairs, since neither side can move into the
    // other.
    world->addCollisionObject(object.get(), kStaticGroup, kAllGroups ^ kStaticGroup);
    object->forceActivationState(ISLAND_SLEEPING);
  }
  ci.object = std::move(object);
  std::vector<Tracked>& list = moving ? movers : statics;
  // The index lets Unlist take the entry out without a search. The stored version is the state of
  // the object's chain at placement, against which later movement shows.
  ci.listIndex = static_cast<int>(list.size());
  list.push_back({c.gameObject(), ChainVersion(c.gameObject()), &ci});
}

void PhysicsWorld::Impl::Watch(Collider::Internal& ci, GameObject* go) {
  // Watching twice would unbalance the object's watch count and leave a second map entry, so a
  // collider that is already watched is left alone. Unwatch works from the stored object, the one
  // the watch was made on.
  if (ci.watched) return;
  ci.watched = go;
  go->WatchPlacement();
  collidersOn.emplace(go, &ci);
}

void PhysicsWorld::Impl::Unwatch(Collider::Internal& ci) {
  if (!ci.watched) return;
  ci.watched->UnwatchPlacement();
  EraseEntry(collidersOn, ci.watched, &ci);
  ci.watched = nullptr;
}

void PhysicsWorld::Impl::Unlist(Collider::Internal& ci) {
  if (ci.listIndex < 0) return;
  std::vector<Tracked>& list = IsMoving(ci) ? movers : statics;
  // The last entry fills the gap and its collider learns the new index: taking 1 out of four
  // entries moves entry 3 to 1. The index of `ci` is cleared last, so removing the last entry,
  // where both are the same, also ends at -1.
  list[ci.listIndex] = list.back();
  list[ci.listIndex].collider->listIndex = ci.listIndex;
  list.pop_back();
  ci.listIndex = -1;
}

void PhysicsWorld::Impl::Unplace(Collider& c) {
  // Undoes Place in either form, own object or compound part, but keeps the collider's internals
  // and shape so that it can be placed again.
  ++changes.count;
  Collider::Internal& ci = *c.internal();
  Unwatch(ci);
  if (ci.object) {
    Unlist(ci);
    // The world holds a raw pointer to the object, so it must let go before the object is
    // destroyed.
    world->removeCollisionObject(ci.object.get());
    ci.object.reset();
  }
  if (ci.body) {
    Rigidbody::Internal& bi = *ci.body->internal();
    std::erase(bi.followers, &c);
    auto part = std::find(bi.parts.begin(), bi.parts.end(), &c);
    if (part != bi.parts.end()) {
      bi.parts.erase(part);
      Note(bi);
      // Taking a part out shifts the ones after it, and the rebuild gives them their new child
      // numbers.
      RebuildCompound(bi);
    }
  }
  ci.body = nullptr;
  ci.childIndex = -1;
}

void PhysicsWorld::Impl::ReplaceShape(Collider& c) {
  Collider::Internal& ci = *c.internal();
  // The old shapes live in these locals until the function returns: the collision object, or the
  // body and its compound, still point at them until they are given the new ones below.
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

void PhysicsWorld::Impl::RebuildCompound(Rigidbody::Internal& bi) {
  PlaceIfPending(bi);
  ++changes.count;
  btCompoundShape& compound = *bi.compound;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  // Relative to the object's position and rotation without scale, since the shapes already have
  // the scale in them.
  btTransform toBody = ObjectFrame(bi.owner->gameObject()).inverse();
  bi.partsOnRoot = true;
  for (std::size_t i = 0; i < bi.parts.size(); ++i) {
    Collider& part = *bi.parts[i];
    part.internal()->childIndex = static_cast<int>(i);
    const btTransform t = toBody * ColliderFrame(part);
    // With no rotation between part and body, PointInShape can subtract the child's origin instead
    // of applying a full inverse transform.
    part.internal()->childShiftOnly = t.getBasis() == btMatrix3x3::getIdentity();
    compound.addChildShape(t, part.internal()->shape.get());
    bi.partsOnRoot = bi.partsOnRoot && part.gameObject() == bi.owner->gameObject();
  }
  compound.recalculateLocalAabb();
  // One collider at the body's own origin: Bullet gets its shape itself, as
  // compound shapes cost noticeably more in contacts and ray casts.
  btCollisionShape* use = &compound;
  if (bi.parts.size() == 1) {
    // The tolerance is on the squared distance, so 1e-12 means within 1e-6 of the body's origin.
    // Hits on a bare shape are still resolved, because ColliderOf falls back to the single part.
    const btTransform& t = compound.getChildTransform(0);
    if (t.getOrigin().length2() < 1e-12f && t.getRotation().getAngle() < 1e-6f)
      use = bi.parts[0]->internal()->shape.get();
  }
  bi.body->setCollisionShape(use);
  // Reach and inertia are both read from the body's current collision shape, so they come after it
  // is set.
  MeasureReach(bi);
  UpdateMass(bi);
  if (btBroadphaseProxy* proxy = bi.body->getBroadphaseHandle()) {
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
    world->updateSingleAabb(bi.body.get());
    bi.body->activate(true);
  }
}

void PhysicsWorld::Impl::MeasureReach(Rigidbody::Internal& bi) {
  btVector3 lo, hi;
  bi.body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  // The farthest corner of the box gives a radius around the body's origin that holds however the
  // body turns. Bounds from (-1, -0.5, -1) to (3, 0.5, 1) give (3, 0.5, 1), a length of about 3.2
  // before the slack. The ray tests for stale bodies rule bodies out by it.
  btVector3 farthest = lo.absolute();
  farthest.setMax(hi.absolute());
  bi.reach = farthest.length() + kReachSlack;
}

void PhysicsWorld::Impl::FollowChildParts(Rigidbody::Internal& bi) {
  btCompoundShape& compound = *bi.compound;
  btTransform toBody = ObjectFrame(bi.owner->gameObject()).inverse();
  // A body that uses its part's shape directly has nowhere to keep an offset, so a shifted part
  // needs the full rebuild, which goes back to the compound.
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
    // `false` puts off the compound's bounds, which are recomputed once after the loop however
    // many parts moved.
    compound.updateChildTransform(static_cast<int>(i), t, false);
    bi.parts[i]->internal()->childShiftOnly = t.getBasis() == btMatrix3x3::getIdentity();
    moved = true;
  }
  if (moved) {
    compound.recalculateLocalAabb();
    MeasureReach(bi);
  }
}

void PhysicsWorld::Impl::UpdateMass(Rigidbody::Internal& bi) {
  PlaceIfPending(bi);  // the inertia in the world follows the body's turn
  Rigidbody& rb = *bi.owner;
  btRigidBody& body = *bi.body;
  if (rb.isKinematic()) {
    // Zero mass is Bullet's mark for a body that forces do not move, which is also why a dynamic
    // body's mass is held above zero below.
    body.setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    float mass = std::max(rb.mass(), 1e-6f);
    btVector3 inertia(0, 0, 0);
    // Without parts the inertia stays zero, which Bullet takes as no response to torque.
    if (!bi.parts.empty()) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
  }
  body.updateInertiaTensor();
  float angular = rb.freezeRotation() ? 0.0f : 1.0f;
  body.setAngularFactor(btVector3(angular, angular, angular));
  // The angular factor scales what torques and impulses add, not the spin already there, so that
  // is stopped by hand.
  if (rb.freezeRotation()) body.setAngularVelocity(btVector3(0, 0, 0));
  // Drag as a loss rate per second: Bullet's damping d keeps (1 - d)^t.
  float linear = 1.0f - std::exp(-std::max(0.0f, rb.drag()));
  // Drag 1 gives a damping of about 0.632, so 0.368 of the speed is left after one second and
  // 0.135 after two. Spin loses speed at a fixed rate of 0.05.
  body.setDamping(linear, 1.0f - std::exp(-0.05f));
  bool gravityOn = rb.useGravity() && !rb.isKinematic();
  // Bullet turns this acceleration into a force with the current mass, so it must follow
  // setMassProps.
  body.setGravity(gravityOn ? ToBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::ApplyMode(Rigidbody::Internal& bi) {
  Rigidbody& rb = *bi.owner;
  btRigidBody& body = *bi.body;
  int flags =
      body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  UpdateMass(bi);
}

void PhysicsWorld::Impl::AddToWorld(Rigidbody::Internal& bi) {
  // The mode flags must be in place first because addRigidBody reads them. Activate comes last so
  // that its activation state is the one that stands.
  ApplyMode(bi);
  btRigidBody& body = *bi.body;
  world->addRigidBody(&body, kMovingGroup, kAllGroups);
  Activate(bi);
}

void PhysicsWorld::Impl::Activate(Rigidbody::Internal& bi) {
  btRigidBody& body = *bi.body;
  if (bi.owner->isKinematic()) {
    // The forced call is needed in both directions: the ordinary one does not leave
    // DISABLE_DEACTIVATION, so a body that stops being kinematic could not fall asleep again.
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
  }
  // Bullet derives a kinematic body's velocity from the gap between these two transforms; an old
  // one would show up as a sudden speed.
  body.setInterpolationWorldTransform(body.getWorldTransform());
}

void PhysicsWorld::Impl::SwitchMode(Rigidbody::Internal& bi) {
  PlaceIfPending(bi);
  btRigidBody& body = *bi.body;
  // Speed from one mode must not carry into the other, so the body starts its new mode at rest.
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  ApplyMode(bi);
  Activate(bi);
  if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
    world->updateSingleAabb(&body);
  }
}

void PhysicsWorld::Impl::GatherParts(Rigidbody& rb) {
  GameObject* root = rb.gameObject();
  root->ForEachInSubtree([&](GameObject* go) {
    for (std::size_t i = 0; i < go->components().size(); ++i) {
      auto* c = dynamic_cast<Collider*>(go->components()[i].get());
      if (!c || !c->internal() || c->internal()->controller) continue;
      // Colliders that belong to a nearer body, or to another body on the same object, stay where
      // they are.
      if (FindBody(go) != &rb) continue;
      // Unplace must come first: it uses the collider's link to its former body, which Place
      // overwrites.
      Unplace(*c);
      Place(*c);
    }
  });
}

// --- PhysicsWorld ------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  BulletHeap::Scope heapScope(impl_->heap);
  if (c.internal_) return;
  Impl& w = *impl_;
  w.RebuildIfEmpty();
  // The serial outlives removal, so ignored pairs still hold when the collider is added again.
  // IgnoreCollision may already have given it one.
  if (c.serial_ == 0) c.serial_ = w.nextSerial++;
  auto ci = std::make_unique<Collider::Internal>();
  ci->owner = &c;
  ci->id = c.id();
  ci->serial = c.serial_;
  ci->controller = dynamic_cast<CharacterController*>(&c) != nullptr;
  ci->trigger = !ci->controller && c.isTrigger();
  Impl::BuildShape(c, *ci);
  // Place and what it calls reach the internals through the collider, so the link is set before it
  // runs.
  c.internal_ = ci.get();
  w.colliders.push_back(std::move(ci));
  w.Place(c);
}

void PhysicsWorld::RemoveCollider(Collider& c, bool deliverExits) {
  BulletHeap::Scope heapScope(impl_->heap);
  if (!c.internal_) return;
  Impl& w = *impl_;
  if (deliverExits) w.DeliverExitsOf(c.internal_->serial);
  if (!c.internal_) return;  // an exit callback took it out already
  // Unplace works through the internals, so they are unlinked and freed only afterwards.
  w.Unplace(c);
  Collider::Internal* ci = c.internal_;
  c.internal_ = nullptr;
  std::erase_if(w.colliders, [ci](const auto& p) { return p.get() == ci; });
}

void PhysicsWorld::ColliderChanged(Collider& c) {
  BulletHeap::Scope heapScope(impl_->heap);
  if (!c.internal_) return;
  Impl& w = *impl_;
  bool trigger = !c.internal_->controller && c.isTrigger();
  if (trigger != c.internal_->trigger) {
    // A trigger on a body is a separate object, a solid collider a part of its
    // compound: the collider moves between the two.
    w.Unplace(c);
    // The flag changes between the two calls: Unplace undoes the old role and Place reads the new
    // one to choose between compound part and own object.
    c.internal_->trigger = trigger;
    Impl::BuildShape(c, *c.internal_);
    w.Place(c);
    return;
  }
  w.ReplaceShape(c);
}

void PhysicsWorld::Forget(Collider& c) {
  BulletHeap::Scope heapScope(impl_->heap);
  Impl& w = *impl_;
  std::uint32_t s = c.serial_;
  // The rules go first and separately, because RemoveCollider does nothing for a collider that is
  // not in the world. Serial 0 means none was given, so no rule can name it. Erasing keeps the
  // list sorted for the binary searches.
  if (s != 0) std::erase_if(w.ignored, [s](const auto& p) { return p.first == s || p.second == s; });
  RemoveCollider(c, false);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  BulletHeap::Scope heapScope(impl_->heap);
  if (rb.internal_) return;
  Impl& w = *impl_;
  w.RebuildIfEmpty();
  auto bi = std::make_unique<Rigidbody::Internal>();
  bi->owner = &rb;
  bi->id = rb.id();
  bi->compound = std::make_unique<btCompoundShape>(true, 0);
  // Mass 1 and zero inertia are placeholders that UpdateMass replaces. With no motion state, the
  // body's pose is kept in its own transform.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, bi->compound.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = Impl::ObjectFrame(rb.gameObject());
  info.m_friction = 0.5f;
  bi->body = std::make_unique<btRigidBody>(info);
  bi->body->setUserPointer(bi.get());
  bi->body->setUserIndex(Impl::kBodyOwner);
  // Gravity is ours per body (the built-in switch), never the world's.
  bi->body->setFlags(bi->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.internal_ = bi.get();
  // Must precede GatherParts, which finds the new body through this map.
  w.bodiesOn.emplace(rb.gameObject(), &rb);
  rb.gameObject()->WatchPlacement();
  rb.gameObject()->AddPlacementListener(&w.changes);
  bi->changes = &w.changes.count;
  bi->order = w.nextBodyOrder++;
  bi->toSync = &w.toSync;
  w.toSync.push_back(bi.get());  // noted from the start
  ++w.changes.count;
  Rigidbody::Internal& ref = *bi;
  w.bodies.push_back(std::move(bi));
  w.AddToWorld(ref);
  w.GatherParts(rb);
  // Taken last, because gathering parts adds their objects to what the version counts.
  ref.seen = Impl::BodyVersion(ref);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb, bool deliverExits) {
  BulletHeap::Scope heapScope(impl_->heap);
  if (!rb.internal_) return;
  Impl& w = *impl_;
  Rigidbody::Internal* bi = rb.internal_;
  if (deliverExits) {
    // A copy, since exit callbacks may add or remove colliders while the loop runs. For the same
    // reason the list is read again below, once the callbacks are done and the body is known to be
    // still there.
    std::vector<Collider*> carried = bi->parts;
    carried.insert(carried.end(), bi->followers.begin(), bi->followers.end());
    for (Collider* c : carried) {
      if (c->internal()) w.DeliverExitsOf(c->internal()->serial);
    }
    if (!rb.internal_) return;
  }
  std::vector<Collider*> carried = bi->parts;
  carried.insert(carried.end(), bi->followers.begin(), bi->followers.end());
  // While the body still has its internals, which Unplace reaches through each collider. Unplace
  // also shrinks the body's lists, so the loop needs the copy.
  for (Collider* c : carried) w.Unplace(*c);
  w.ForgetStaleBounds(*bi);
  w.world->removeRigidBody(bi->body.get());
  rb.internal_ = nullptr;
  // Must be done before the colliders are placed again, or FindBody could still come upon this
  // body's entry.
  EraseEntry(w.bodiesOn, rb.gameObject(), &rb);
  rb.gameObject()->UnwatchPlacement();
  rb.gameObject()->RemovePlacementListener(&w.changes);
  ++w.changes.count;
  // Its colliders stay: static now, or carried by a body further up.
  for (Collider* c : carried) {
    if (c->internal()) w.Place(*c);
  }
  // The sync list holds a raw pointer, so it is cleared before the next line frees the body.
  std::erase(w.toSync, bi);
  std::erase_if(w.bodies, [bi](const auto& p) { return p.get() == bi; });
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
  BulletHeap::Scope heapScope(impl_->heap);
  Rigidbody::Internal* bi = rb.internal_;
  if (!bi) return;
  Impl& w = *impl_;
  // Bullet's flag still holds the mode last applied, so comparing it with the component shows a
  // switch. Other changes need just the mass, drag and gravity, plus a wake-up, as a sleeping body
  // would not respond to them.
  bool kinematicNow = (bi->body->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
  if (kinematicNow != rb.isKinematic()) {
    w.SwitchMode(*bi);
    return;
  }
  w.UpdateMass(*bi);
  if (!rb.isKinematic()) bi->body->activate(true);
}

}  // namespace cd
