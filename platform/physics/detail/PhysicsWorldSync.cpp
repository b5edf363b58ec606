// Following scripted moves before a step or a query, and writing poses back after a step.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace cd {

void PhysicsWorld::Impl::PlaceBody(Rigidbody::Internal& bi, const btTransform& t, bool deferBounds) {
  btRigidBody& body = *bi.body;
  bi.unplaced = false;
  bi.basisKnown = false;
  body.setWorldTransform(t);
  if (!bi.owner->isKinematic()) {
    // A teleport: no interpolation from the old place, velocity kept.
    body.setInterpolationWorldTransform(t);
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.activate(true);
  }
  if (!deferBounds) {
    world->updateSingleAabb(&body);
  } else if (!bi.boundsStale) {
    bi.boundsStale = true;
    staleBounds.push_back(&bi);
  }
}

void PhysicsWorld::Impl::MarkUnplaced(Rigidbody::Internal& bi, Vector3 origin, Quaternion rotation) {
  btRigidBody& body = *bi.body;
  bi.unplacedDynamic = !bi.owner->isKinematic();
  if (bi.unplacedDynamic) {
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.activate(true);
  }
  bi.unplaced = true;
  bi.unplacedOrigin = origin;
  bi.unplacedRotation = rotation;
  if (!bi.boundsStale) {
    bi.boundsStale = true;
    staleBounds.push_back(&bi);
  }
}

void PhysicsWorld::Impl::UpdateStaleBounds() {
  if (staleBounds.empty()) return;
  for (auto& b : bodies) {
    if (!b->boundsStale) continue;
    b->boundsStale = false;
    PlaceIfPending(*b);
    world->updateSingleAabb(b->body.get());
  }
  staleBounds.clear();
}

void PhysicsWorld::Impl::ForgetStaleBounds(Rigidbody::Internal& bi) {
  bi.unplaced = false;
  if (!bi.boundsStale) return;
  bi.boundsStale = false;
  std::erase(staleBounds, &bi);
}

std::uint64_t PhysicsWorld::Impl::BodyVersion(const Rigidbody::Internal& b) {
  const GameObject* root = b.owner->gameObject();
  std::uint64_t v = ChainVersion(root);
  if (b.partsOnRoot) return v;
  for (const Collider* part : b.parts) {
    for (const GameObject* go = part->gameObject(); go && go != root; go = go->parent())
      v += go->transformVersion() + 1;
  }
  return v;
}

void PhysicsWorld::Impl::TakeMoves() {
  GameObject::TakeMovedObjects(movedObjects);
  // Polled bodies and moving colliders need no marks (SyncMoving).
  const bool note = !Polled();
  for (ObjectId id : movedObjects) {
    // Only game objects are noted, and an id resolves to nothing once its
    // object is gone.
    auto* root = static_cast<GameObject*>(Object::Resolve(id));
    if (!root) continue;
    if (note && root->placementWatchedInSubtree()) NoteMoved(root);
    if (std::find(movedSinceStep.begin(), movedSinceStep.end(), id) == movedSinceStep.end())
      movedSinceStep.push_back(id);
  }
}

void PhysicsWorld::Impl::NoteMoved(GameObject* go) {
  if (go->placementWatched()) {
    auto [bodiesBegin, bodiesEnd] = bodiesOn.equal_range(go);
    for (auto it = bodiesBegin; it != bodiesEnd; ++it) Note(*it->second->internal());
    auto [begin, end] = collidersOn.equal_range(go);
    for (auto it = begin; it != end; ++it) {
      Collider::Internal& ci = *it->second;
      if (ci.body && !ci.object) Note(*ci.body->internal());  // a part of its body
      if (ci.object && IsMoving(ci) && ci.listIndex >= 0) movers[static_cast<std::size_t>(ci.listIndex)].noted = true;
    }
  }
  for (GameObject* child : go->children()) {
    if (child->placementWatchedInSubtree()) NoteMoved(child);
  }
}

void PhysicsWorld::Impl::SyncBodies(bool forRay, bool poll) {
  if (!poll) {
    syncing.swap(toSync);
    // In the bodies' order, as a pass over all of them would take them.
    std::sort(syncing.begin(), syncing.end(),
              [](const Rigidbody::Internal* a, const Rigidbody::Internal* b) { return a->order < b->order; });
    syncing.erase(std::unique(syncing.begin(), syncing.end()), syncing.end());
  }
  toSync.clear();
  const std::size_t count = poll ? bodies.size() : syncing.size();
  for (std::size_t i = 0; i < count; ++i) {
    Rigidbody::Internal& b = poll ? *bodies[i] : *syncing[i];
    if (!poll && !b.noted && !b.hasMoveTarget) continue;
    b.noted = false;
    if (b.hasMoveTarget) toSync.push_back(&b);  // looked at again until the step
    GameObject* go = b.owner->gameObject();
    std::uint64_t v = BodyVersion(b);
    if (v == b.seen && !b.hasMoveTarget) continue;
    // A top-level object with every part on it: its local pose is its pose.
    const bool own = b.partsOnRoot && !go->parent();
    bool reshaped = false;
    bool childParts = false;
    for (Collider* part : b.parts) {
      Collider::Internal& pi = *part->internal();
      if (!((own ? go->localScale() : part->gameObject()->lossyScale()) == pi.builtScale)) {
        BuildShape(*part, pi);
        reshaped = true;
      }
      childParts = childParts || part->gameObject() != go;
    }
    if (reshaped) {
      RebuildCompound(b);
    } else if (childParts) {
      FollowChildParts(b);
    }
    b.seen = v;
    if (forRay && !reshaped && !childParts) {
      // Most rays pass far from most bodies: the pose is only read here.
      MarkUnplaced(b,
                   b.hasMoveTarget ? b.moveTarget
                   : own           ? go->localPosition()
                                   : go->position(),
                   own ? go->localRotation() : go->rotation());
      continue;
    }
    btTransform t = ObjectFrame(go);
    if (b.hasMoveTarget) t.setOrigin(ToBt(b.moveTarget));
    PlaceBody(b, t, forRay);
  }
  syncing.clear();
}

void PhysicsWorld::Impl::SyncColliders(std::vector<Tracked>& list, bool poll) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!poll && !list[i].noted) continue;
    list[i].noted = false;
    Collider::Internal* c = list[i].collider;
    SyncTracked(list, i);
    if (i < list.size() && list[i].collider != c) --i;  // re-placed: another one took its place
  }
}

void PhysicsWorld::Impl::SyncTracked(std::vector<Tracked>& list, std::size_t i) {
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

bool PhysicsWorld::Impl::InStatics(const Collider::Internal* ci) const {
  return ci && ci->object && !IsMoving(*ci) && ci->listIndex >= 0 &&
         static_cast<std::size_t>(ci->listIndex) < statics.size() && statics[ci->listIndex].collider == ci;
}

void PhysicsWorld::Impl::GatherMovedStatics(GameObject* go) {
  if (!go->placementWatchedInSubtree()) return;
  if (go->placementWatched()) {
    auto [begin, end] = collidersOn.equal_range(go);
    for (auto it = begin; it != end; ++it) {
      if (InStatics(it->second)) movedStatics.push_back(it->second);
    }
  }
  for (GameObject* child : go->children()) GatherMovedStatics(child);
}

void PhysicsWorld::Impl::SyncMovedStatics() {
  TakeMoves();
  movedStatics.clear();
  for (ObjectId id : movedSinceStep) {
    auto* root = static_cast<GameObject*>(Object::Resolve(id));
    // Every collider below a body is that body's (FindBody): a moved runner
    // and its rig hold no static collider to look for.
    if (root && !bodiesOn.contains(root)) GatherMovedStatics(root);
  }
  movedSinceStep.clear();
  // In list order, as a pass over the whole list would take them.
  std::sort(movedStatics.begin(), movedStatics.end(),
            [](const Collider::Internal* a, const Collider::Internal* b) { return a->listIndex < b->listIndex; });
  movedStatics.erase(std::unique(movedStatics.begin(), movedStatics.end()), movedStatics.end());
  for (Collider::Internal* ci : movedStatics) {
    // An earlier one re-placed may have moved this one within the list.
    if (InStatics(ci)) SyncTracked(statics, static_cast<std::size_t>(ci->listIndex));
  }
}

bool PhysicsWorld::Impl::BodiesOnOwnObjects() const {
  for (const auto& b : bodies) {
    if (!b->partsOnRoot || b->owner->gameObject()->parent()) return false;
  }
  return true;
}

void PhysicsWorld::Impl::SyncMoving(bool forRay) {
  // A few bodies and moving colliders are polled, which costs less than
  // taking the core's notices; past that, only those noted are looked at,
  // so that rays do not cost bodies times rays. Nothing at all is looked at
  // while nothing changed that could have moved them (Changes).
  const bool poll = Polled();
  const bool look = !poll || changes.count != changesSynced;
  if (look) {
    if (!poll) TakeMoves();
    SyncBodies(forRay, poll);
  }
  CheckBodiesSynced();
  if (!forRay) UpdateStaleBounds();
  if (look) {
    SyncColliders(movers, poll);
    changesSynced = poll && movers.empty() && BodiesOnOwnObjects() ? changes.count : 0;
  }
  CheckSynced(movers);
}

void PhysicsWorld::Impl::CheckBodiesSyncedNow() const {
  for (const auto& b : bodies) CD_ASSERT(BodyVersion(*b) == b->seen, "a body has followed its objects");
}

void PhysicsWorld::Impl::CheckSyncedNow(const std::vector<Tracked>& list) const {
  for (const Tracked& t : list) CD_ASSERT(ChainVersion(t.go) == t.seen, "a collider has followed its object");
}

void PhysicsWorld::Impl::WriteBack() {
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
    b->basisKnown = false;  // the step may have turned it
    b->seen = BodyVersion(*b);
  }
  std::erase_if(toSync, [](const Rigidbody::Internal* b) { return !b->noted; });
}

}  // namespace cd
