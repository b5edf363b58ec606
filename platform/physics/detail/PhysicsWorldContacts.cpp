// Contact pairs of a step, their enter / stay / exit, and delivery to the components.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/detail/Lifecycle.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace cd {

// Files one contact point under its collider pair. Consecutive points of the same pair share a
// RawPair, which keeps the contacts of each one contiguous in the buffer.
void PhysicsWorld::Impl::AddRawPoint(Collider* ca, Collider* cb, const btManifoldPoint& pt, bool flipped) {
  std::uint32_t sa = ca->internal()->serial;
  std::uint32_t sb = cb->internal()->serial;
  bool trigger = ca->isTrigger() || cb->isTrigger();
  // The lower serial goes first, so a pair has one key whichever way Bullet reports it. Serials 7
  // and 3 become key (3, 7), and the normal is turned to match.
  if (sa > sb) {
    std::swap(ca, cb);
    std::swap(sa, sb);
    flipped = !flipped;
  }
  PairKey key{sa, sb, trigger};
  // Only the last entry is compared. A pair that comes up again later gets another RawPair, and
  // CollectTouching merges them after sorting.
  if (raw.empty() || !(raw.back().key == key)) {
    RawPair r;
    r.key = key;
    r.ca = ca;
    r.cb = cb;
    r.contactBegin = static_cast<int>(contacts.size());
    r.order = static_cast<int>(raw.size());
    raw.push_back(r);
  }
  // Trigger pairs need only the record that they touch; no points are stored.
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

// Rebuilds the list of touching pairs from Bullet's manifolds, sorted by key with one entry per
// pair, which is the form DiffPairs relies on.
void PhysicsWorld::Impl::CollectTouching() {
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
      // With a gap of 0.005, two solid colliders count as touching, but a pair with a trigger does
      // not.
      if (pt.getDistance() >= (trigger ? 0.0f : kContactOffset)) continue;
      AddRawPoint(c0, c1, pt, false);
    }
  }
  // std::sort with a full order (stable_sort would allocate every step).
  std::sort(raw.begin(), raw.end(), [](const RawPair& x, const RawPair& y) {
    if (x.key == y.key) return x.order < y.order;
    return x.key < y.key;
  });
  // Last step's pairs, with their entered and exited flags, become previous. Their raw ranges
  // refer to buffers refilled above, so exits are delivered without contacts.
  std::swap(previous, touching);
  touching.clear();
  // Each run of equal keys becomes one state: keys A, A, B give the ranges 0 to 2 and 2 to 3, end
  // excluded.
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t j = i + 1;
    while (j < raw.size() && raw[j].key == raw[i].key) ++j;
    PairState s;
    s.key = raw[i].key;
    s.ca = raw[i].ca;
    s.cb = raw[i].cb;
    // The ids let Alive check later whether a pointer still names the same living collider before
    // it is used.
    s.ida = s.ca->id();
    s.idb = s.cb->id();
    s.rawBegin = static_cast<int>(i);
    s.rawEnd = static_cast<int>(j);
    touching.push_back(s);
    i = j;
  }
}

// Walks both sorted lists in step. Previous (1,2), (1,5) against touching (1,5), (2,3) gives Exit,
// Stay, Enter, provided the old pairs were entered and not yet exited.
void PhysicsWorld::Impl::DiffPairs() {
  events.clear();
  std::size_t p = 0, t = 0;
  while (p < previous.size() || t < touching.size()) {
    if (t == touching.size() || (p < previous.size() && previous[p].key < touching[t].key)) {
      const PairState& old = previous[p];
      // No exit for a pair whose enter was never delivered or whose exit already went out early.
      if (old.entered && !old.exited) events.push_back({EventKind::Exit, static_cast<int>(p)});
      ++p;
    } else if (p == previous.size() || touching[t].key < previous[p].key) {
      events.push_back({EventKind::Enter, static_cast<int>(t)});
      ++t;
    } else {
      const PairState& old = previous[p];
      if (old.entered && !old.exited) {
        // States start each step as not entered, so the flag has to be carried over or the next
        // step would report Enter again.
        touching[t].entered = true;
        events.push_back({EventKind::Stay, static_cast<int>(t)});
      } else {
        // Still touching, but its enter was never delivered or its exit was already sent, so it
        // starts over.
        events.push_back({EventKind::Enter, static_cast<int>(t)});
      }
      ++p;
      ++t;
    }
  }
}

template <class F>
void PhysicsWorld::Impl::CallOn(GameObject* go, const char* name, F&& call) {
  if (!go || !go->activeInHierarchy()) return;
  if (unloading && go->scene() == unloading) return;
  // Index loop: a callback may add components.
  for (std::size_t i = 0; i < go->components().size(); ++i) {
    Component* comp = go->components()[i].get();
    if (comp->destroyRequested()) continue;
    SafeCall(*comp, name, [&] { call(*comp); });
  }
}

template <class F>
void PhysicsWorld::Impl::CallReceivers(Collider* self, Rigidbody* body, const char* name, F&& call) {
  GameObject* go = self->gameObject();
  CallOn(go, name, call);
  // When the body sits on the collider's own object, that object has been called already and must
  // not hear the event twice.
  if (body && body->gameObject() != go) CallOn(body->gameObject(), name, call);
}

const char* PhysicsWorld::Impl::TriggerName(EventKind k) {
  return k == EventKind::Enter ? "OnTriggerEnter" : k == EventKind::Stay ? "OnTriggerStay" : "OnTriggerExit";
}

const char* PhysicsWorld::Impl::CollisionName(EventKind k) {
  return k == EventKind::Enter ? "OnCollisionEnter" : k == EventKind::Stay ? "OnCollisionStay" : "OnCollisionExit";
}

void PhysicsWorld::Impl::SendTrigger(EventKind kind, Collider* self, Rigidbody* selfBody, Collider* other) {
  CallReceivers(self, selfBody, TriggerName(kind), [&](Component& c) {
    if (kind == EventKind::Enter) c.OnTriggerEnter(other);
    else if (kind == EventKind::Stay) c.OnTriggerStay(other);
    else c.OnTriggerExit(other);
  });
}

void PhysicsWorld::Impl::SendCollision(EventKind kind, Collider* self, Rigidbody* selfBody, const Collision& info) {
  CallReceivers(self, selfBody, CollisionName(kind), [&](Component& c) {
    if (kind == EventKind::Enter) c.OnCollisionEnter(info);
    else if (kind == EventKind::Stay) c.OnCollisionStay(info);
    else c.OnCollisionExit(info);
  });
}

Vector3 PhysicsWorld::Impl::PreStepVelocity(Rigidbody* rb) {
  // A side without a registered body counts as standing still.
  return rb && rb->internal() ? FromBt(rb->internal()->preStepVelocity) : Vector3();
}

void PhysicsWorld::Impl::FillCollision(Collision& info, const PairState& s, bool selfIsA) {
  Collider* other = selfIsA ? s.cb : s.ca;
  Collider* self = selfIsA ? s.ca : s.cb;
  info.collider = other;
  info.gameObject = other->gameObject();
  info.rigidbody = other->attachedRigidbody();
  // Other minus self: if self moved at 3 along x into a wall, it sees -3, and a body on the other
  // side would see +3.
  info.relativeVelocity = PreStepVelocity(info.rigidbody) - PreStepVelocity(self->attachedRigidbody());
  info.contacts.clear();
  for (int r = s.rawBegin; r < s.rawEnd; ++r) {
    for (int k = 0; k < raw[r].contactCount; ++k) {
      ContactPoint cp = contacts[raw[r].contactBegin + k];
      // Stored normals are seen from ca, so the cb side gets them reversed.
      if (!selfIsA) cp.normal = -cp.normal;
      info.contacts.push_back(cp);
    }
  }
}

void PhysicsWorld::Impl::DeliverSide(EventKind kind, PairState& s, bool sideA, Collision& info, bool withContacts) {
  Collider* self = sideA ? s.ca : s.cb;
  Collider* other = sideA ? s.cb : s.ca;
  Rigidbody* body = self->attachedRigidbody();
  if (s.key.trigger) {
    SendTrigger(kind, self, body, other);
  } else {
    if (withContacts) {
      FillCollision(info, s, sideA);
    } else {
      // The Collision object is reused, so velocity and contacts from an earlier event have to be
      // reset.
      info.collider = other;
      info.gameObject = other->gameObject();
      info.rigidbody = other->attachedRigidbody();
      info.relativeVelocity = Vector3();
      info.contacts.clear();
    }
    SendCollision(kind, self, body, info);
  }
}

// Sends the events in key order, side a before side b. A callback may disable or destroy either
// collider, so both are checked again before each side is called.
void PhysicsWorld::Impl::Deliver() {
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
    // Set before the callbacks: if one of them removes a collider, DeliverExitsOf finds the pair
    // entered and sends its exit.
    s.entered = true;
    DeliverSide(e.kind, s, true, collision, true);
    if (StillOn(s)) DeliverSide(e.kind, s, false, collision, true);
  }
}

void PhysicsWorld::Impl::DeliverExitsOf(std::uint32_t serial) {
  for (std::size_t i = 0; i < touching.size(); ++i) {
    PairState& s = touching[i];
    if (s.key.a != serial && s.key.b != serial) continue;
    if (!s.entered || s.exited) continue;
    // Marked first, so that a nested removal from a callback cannot send this exit again and
    // DiffPairs skips it next step.
    s.exited = true;
    PairState copy = s;
    // Unlike Alive, this does not ask for internal state, only that the collider object still
    // exists. exitCollision is separate because a removal can happen inside a callback that is
    // still reading collision.
    if (Object::Resolve(copy.ida) == copy.ca) DeliverSide(EventKind::Exit, copy, true, exitCollision, false);
    if (Object::Resolve(copy.idb) == copy.cb) DeliverSide(EventKind::Exit, copy, false, exitCollision, false);
  }
}

}  // namespace cd
