#pragma once
// Internal to the physics service: the Bullet world behind PhysicsWorld and
// its bookkeeping. Its member functions live in the sources of this folder,
// one per part of the work: registration (PhysicsWorldRegistration.cpp),
// following scripted moves (PhysicsWorldSync.cpp), contact events and their
// callbacks (PhysicsWorldContacts.cpp), and queries with the character
// controller (PhysicsWorldQueries.cpp).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/BulletHeap.h"
#include "platform/physics/detail/PhysicsInternal.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace cd {

class Scene;

struct PhysicsWorld::Impl {
  // Broadphase groups. Static colliders never pair with each other, so only pairs
  // with at least one body (or controller) are ever tested.
  static constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
  static constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
  static constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

  // Solid shapes count as touching a little before they overlap, so that a body
  // resting on the ground does not flicker between exit and enter while the
  // solver settles it. Triggers must really overlap.
  static constexpr float kContactOffset = 0.01f;
  // The presence capsule of a character controller is this many skin widths
  // larger than the capsule it sweeps with, so that what it rests on or leans
  // against counts as touched.
  static constexpr float kControllerPresenceSkins = 2.0f;
  static constexpr float kMinExtent = 1e-4f;
  // A ray longer than this is cut: Bullet's float ray tests lose precision.
  static constexpr float kMaxRayLength = 1e5f;
  static constexpr int kMaxSlideIterations = 4;
  // Kept free in the Bullet heap's slab after each load: a race's new pairs,
  // algorithms and manifold arrays are a few kilobytes.
  static constexpr std::size_t kRaceHeadroom = 64 * 1024;
  // Up to this many bodies and moving colliders, a query polls their
  // versions rather than taking the objects noted as moved.
  static constexpr std::size_t kPolledMovers = 8;
  // A body's reach (Rigidbody::Internal) is this much wider than its shape's
  // bounds: the broadphase's own slack and more, so that a ray it rules out
  // could not have touched the shape.
  static constexpr float kReachSlack = 0.05f;

  enum OwnerKind { kColliderOwner = 1, kBodyOwner = 2 };

  // Versions only grow, so the sum up the parent chain changes whenever the
  // object or any ancestor is moved, turned, scaled or re-parented.
  static std::uint64_t ChainVersion(const GameObject* go) {
    std::uint64_t sum = 0;
    for (; go; go = go->parent()) sum += go->transformVersion() + 1;
    return sum;
  }

  static Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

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

  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
      if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
      return impl->MayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                            static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  // First, so that it outlives everything Bullet allocated from it. Each
  // entry point of the world opens its scope (HeapScope).
  BulletHeap heap;
  // Bullet's world, but for the passes of a step that walk every collision
  // object: the bounds it refreshes, the simulation islands and the saved
  // kinematic states. Of ours, only the bodies and the moving colliders can
  // be active, dynamic or kinematic (static colliders sleep, follow their
  // objects through updateSingleAabb, and are never in an island). Those
  // passes ask only them, in Bullet's own order, so a level's static
  // colliders cost a step nothing.
  struct StepWorld : btDiscreteDynamicsWorld {
    StepWorld(Impl& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
              btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), impl(owner) {}
    void updateAabbs() override;
    void calculateSimulationIslands() override;
    void saveKinematicState(btScalar timeStep) override;
    /// The bodies' and moving colliders' objects in the order of Bullet's
    /// array of collision objects (impl.mayBeActive).
    const std::vector<btCollisionObject*>& Moving();
    Impl& impl;
  };
  std::vector<btCollisionObject*> mayBeActive;  // reused by StepWorld::Moving

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  Filter filter;

  // A scene was loaded: once its static colliders have settled into the
  // broadphase's tree of unmoving proxies, that tree is rebuilt balanced.
  bool balanceStatics = false;
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool hitTriggers = true;
  std::uint32_t nextSerial = 1;

  // Creation order throughout: it fixes the order of syncing and of callbacks.
  std::vector<std::unique_ptr<Rigidbody::Internal>> bodies;
  std::vector<std::unique_ptr<Collider::Internal>> colliders;
  // The bodies in the world by object: a carried trigger asks for its body
  // each time it moves, and the objects above it need not be cast through.
  std::unordered_multimap<const GameObject*, Rigidbody*> bodiesOn;
  // Colliders with an own collision object: static ones, and those that move
  // (triggers carried by bodies, controllers). Queries between steps only look
  // at the moving ones.
  struct Tracked {
    GameObject* go;
    std::uint64_t seen;  // chain version last synced
    Collider::Internal* collider;
    bool noted = false;  // (movers) its object or an ancestor was noted as moved since the last sync
  };
  std::vector<Tracked> statics;
  std::vector<Tracked> movers;
  // Counts the moves of the bodies' own objects (the world listens to each)
  // and every change that could leave a body or a moving collider behind
  // otherwise (bodies and colliders coming and going, parts, move targets).
  // While it stands still and every body is on a top-level object of its
  // own with all its parts, the bodies and moving colliders are where they
  // were: a query between a runner's rays has nothing to look at.
  struct Changes final : PlacementListener {
    std::uint64_t count = 1;
    void PlacementChanged(GameObject&) override { ++count; }
  };
  Changes changes;
  std::uint64_t changesSynced = 0;  // changes.count when a sync last looked and needs no other sign; 0: none

  // Nothing is polled: the objects of bodies and colliders are watched, and a
  // sync only looks at what sits under objects noted as moved. Bodies and
  // moving colliders follow at every query and step; static colliders at the
  // next step, from the objects noted since the last one. Reused every step.
  std::vector<ObjectId> movedObjects;
  std::vector<ObjectId> movedSinceStep;
  std::vector<Collider::Internal*> movedStatics;
  // Bodies a ray cast placed without new broadphase bounds.
  std::vector<Rigidbody::Internal*> staleBounds;
  // Past kPolledMovers, the bodies a sync looks at: every one noted since the
  // last sync or with a move target (Rigidbody::Internal::toSync; a body may
  // be listed twice), so that a query does not look through every body's
  // mark. `syncing` is the list a sync works through.
  std::vector<Rigidbody::Internal*> toSync;
  std::vector<Rigidbody::Internal*> syncing;
  std::uint32_t nextBodyOrder = 0;
  // The colliders of each watched object (static, moving, or a body's part),
  // so that a sync finds them without looking through the object's components.
  std::unordered_multimap<const GameObject*, Collider::Internal*> collidersOn;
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

  Impl();

  ~Impl();

  void Build();

  /// Kept storage for the per-step lists, so that no race step allocates.
  void ReserveStepLists();

  // A fresh Bullet world once everything has left it: a reloaded scene then
  // steps exactly as it did the first time (Bullet's caches keep history).
  void RebuildIfEmpty();

  // --- Identification --------------------------------------------------------

  static Collider::Internal* AsCollider(const btCollisionObject* o);
  static Rigidbody::Internal* AsBody(const btCollisionObject* o);

  /// The collider behind a collision object; child is the compound child index.
  static Collider* ColliderOf(const btCollisionObject* o, int child);
  static Rigidbody* BodyOf(const btCollisionObject* o);

  bool Ignored(std::uint32_t a, std::uint32_t b) const;

  // Serials of the colliders that make up a collision object.
  template <class F>
  static void ForEachSerial(const btCollisionObject* o, F&& f);

  bool MayTouch(const btCollisionObject* a, const btCollisionObject* b) const;

  // --- Shapes and placement ------------------------------------------------------

  static std::unique_ptr<btConvexShape> MakeCapsule(int axis, float radius, float height);

  static void BuildShape(Collider& c, Collider::Internal& ci);

  /// Where a collider's shape sits in the world (position of its centre, and
  /// its object's rotation; controllers stay upright).
  static btTransform ColliderFrame(const Collider& c);

  static btTransform ObjectFrame(const GameObject* go);

  /// The point is inside the collider's shape where Bullet has it now.
  static bool Contains(const Collider& c, const btVector3& point);
  /// Reads what Contains needs from a collider's new shape.
  static void NoteContainment(Collider::Internal& ci);

  // --- Colliders -------------------------------------------------------------------

  /// The nearest enabled body at or above the object, if any.
  Rigidbody* FindBody(GameObject* go) const;

  /// Puts a collider into the world: a part of its body's compound, or an own
  /// collision object (static, a trigger following its body, or a controller).
  void Place(Collider& c);

  static bool IsMoving(const Collider::Internal& ci) { return ci.body || ci.controller; }

  void Unlist(Collider::Internal& ci);

  /// Takes a collider out of the world (its body's compound or its own object).
  void Unplace(Collider& c);

  void ReplaceShape(Collider& c);

  // --- Bodies -----------------------------------------------------------------------

  void RebuildCompound(Rigidbody::Internal& bi);

  /// Colliders on child objects may have moved inside their body.
  void FollowChildParts(Rigidbody::Internal& bi);

  void UpdateMass(Rigidbody::Internal& bi);

  /// Adds the body to Bullet with the flags of its kinematic switch.
  void AddToWorld(Rigidbody::Internal& bi);

  /// Bullet's flags, mass and activation for the body's kinematic switch.
  void ApplyMode(Rigidbody::Internal& bi);

  /// Changes a body in the world between kinematic and dynamic. Bullet keeps
  /// both kinds among its moving bodies, so the body stays where it is; its
  /// cached contacts, made for the other mode, are dropped.
  void SwitchMode(Rigidbody::Internal& bi);

  /// Sleeping rules for the mode: kinematic bodies never sleep.
  void Activate(Rigidbody::Internal& bi);

  /// The colliders of the subtree whose nearest body is this one.
  void GatherParts(Rigidbody& rb);

  // --- Sync before a step or a query ----------------------------------------------

  /// Puts the body where its object is. A ray cast leaves its broadphase
  /// bounds for later (`deferBounds`): bringing them up to date is most of
  /// the cost of a placement, and a runner that moves between its rays would
  /// pay it at every ray; the next step or sweep does it once.
  void PlaceBody(Rigidbody::Internal& bi, const btTransform& t, bool deferBounds);

  /// A ray cast's sync of a moved body: its velocities for the step and its
  /// wake-up as PlaceBody gives them, but its pose only read, not yet put
  /// into Bullet; its bounds are stale from then on.
  void MarkUnplaced(Rigidbody::Internal& bi, Vector3 origin, Quaternion rotation);

  /// Puts a body that a ray cast left unplaced where it was to go, exactly as
  /// that ray cast's sync would have. Before anything reads its transform.
  /// Inline (below): every ray that comes near its caster's body asks it.
  static void PlaceIfPending(Rigidbody::Internal& bi);

  /// How far the body's shape reaches from its origin, after its shape or
  /// its parts' places in it changed.
  static void MeasureReach(Rigidbody::Internal& bi);

  /// The broadphase bounds of the bodies that ray casts placed, in the order
  /// of the bodies; before anything else reads the broadphase.
  void UpdateStaleBounds();
  void ForgetStaleBounds(Rigidbody::Internal& bi);

  /// Changes with the body's object, its ancestors, and the objects between
  /// the body and colliders on its children.
  static std::uint64_t BodyVersion(const Rigidbody::Internal& b);

  /// Takes the objects the core noted as moved: the bodies and moving
  /// colliders under them are marked for the next sync, and the objects are
  /// kept for the static colliders' turn at the next step.
  void TakeMoves();

  /// Few enough bodies and moving colliders to poll their versions at every
  /// query rather than take the objects noted as moved.
  bool Polled() const { return bodies.size() + movers.size() <= kPolledMovers; }

  /// Marks what is watched in a moved object's subtree, passing by the
  /// subtrees without a watched object.
  void NoteMoved(GameObject* go);
  static void Note(Rigidbody::Internal& bi) {
    if (bi.noted) return;
    bi.noted = true;
    bi.toSync->push_back(&bi);
  }

  void Watch(Collider::Internal& ci, GameObject* go);
  void Unwatch(Collider::Internal& ci);

  /// Bodies whose placement changed follow their objects: every body is
  /// looked at when `poll`, else only those noted as moved. A ray cast's sync
  /// (`forRay`) leaves the moved ones unplaced where it can (MarkUnplaced).
  void SyncBodies(bool forRay, bool poll);

  /// Every body sits on a top-level object with all its parts: the moves of
  /// their objects are all a sync needs to hear of (Changes).
  bool BodiesOnOwnObjects() const;

  /// Colliders with own objects that were noted as moved follow their
  /// objects. Index loops: a collider re-parented under a body leaves its
  /// list while the loop runs.
  void SyncColliders(std::vector<Tracked>& list, bool poll);

  /// One listed collider follows its object, or is placed anew when it was
  /// re-parented under (or away from) a body.
  void SyncTracked(std::vector<Tracked>& list, std::size_t i);

  bool InStatics(const Collider::Internal* ci) const;

  /// Static colliders whose object, or an ancestor of it, was moved or
  /// re-parented since the last step follow it; the others are not looked at,
  /// so a large level costs nothing here while it stands still. Takes the
  /// moves first.
  void SyncMovedStatics();

  /// Adds the static colliders in a moved object's subtree to movedStatics,
  /// passing by the subtrees without a watched object.
  void GatherMovedStatics(GameObject* go);

  /// Before a query between steps: what moves is placed where scripts put
  /// it. A ray cast defers the bodies' broadphase bounds (PlaceBody) and, where
  /// it can, their placement (MarkUnplaced). Past a few bodies, only what sits
  /// under an object noted as moved is looked at.
  void SyncMoving(bool forRay = false);

  /// Invariant, checked in builds with asserts (no code in release): right
  /// after its sync, each body, and each collider of a list, has seen its
  /// objects' current placement (the version it last followed is theirs). For
  /// the static list this checks the placement watches: a static moved
  /// without its watch noting it would fail here before the step.
  void CheckBodiesSynced() const {
    if constexpr (kChecksInvariants) CheckBodiesSyncedNow();
  }
  void CheckSynced(const std::vector<Tracked>& list) const {
    if constexpr (kChecksInvariants) CheckSyncedNow(list);
  }
  void CheckBodiesSyncedNow() const;
  void CheckSyncedNow(const std::vector<Tracked>& list) const;

  // --- After a step ---------------------------------------------------------------------

  void WriteBack();

  // --- Contacts ---------------------------------------------------------------------------

  void AddRawPoint(Collider* ca, Collider* cb, const btManifoldPoint& pt, bool flipped);

  void CollectTouching();

  /// Enter, stay and exit from the pairs of the last step and of this one, in
  /// the order of the pair keys.
  void DiffPairs();

  static bool Alive(Collider* c, ObjectId id) { return Object::Resolve(id) == c && c->internal(); }

  // --- Delivery -----------------------------------------------------------------------------

  template <class F>
  void CallOn(GameObject* go, const char* name, F&& call);

  /// Calls the components of the collider's object and, when the collider sits
  /// on a child, those of its body's object too.
  template <class F>
  void CallReceivers(Collider* self, Rigidbody* body, const char* name, F&& call);

  static const char* TriggerName(EventKind k);
  static const char* CollisionName(EventKind k);

  void SendTrigger(EventKind kind, Collider* self, Rigidbody* selfBody, Collider* other);

  void SendCollision(EventKind kind, Collider* self, Rigidbody* selfBody, const Collision& info);

  static Vector3 PreStepVelocity(Rigidbody* rb);

  /// The collision as the side `self` sees it: `other` hit it.
  void FillCollision(Collision& info, const PairState& s, bool selfIsA);

  bool StillOn(const PairState& s) const { return !s.exited && Alive(s.ca, s.ida) && Alive(s.cb, s.idb); }

  void DeliverSide(EventKind kind, PairState& s, bool sideA, Collision& info, bool withContacts);

  void Deliver();

  /// A collider leaves: each pair it was in hears its exit now.
  void DeliverExitsOf(std::uint32_t serial);

  void Step(float dt);

  /// Rebuilds the broadphase's tree of static colliders once after a load.
  void BalanceStatics();

  // --- Queries ------------------------------------------------------------------------------

  struct RayCallback;

  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit, bool hitTriggers);
  /// What a ray sees of the bodies with stale broadphase bounds, past
  /// kPolledMovers of them: each screened by the ray's bounds first.
  void TestStaleCrowd(RayCallback& cb);

  struct SweepCallback;

  /// One controller's sweep set-up for a Move.
  struct ControllerSweep {
    CharacterController& cc;
    btConvexShape* capsule;
    float skin;
    float cosSlope;
    float bottom;  // of the capsule, below its centre (negative)
  };
  /// Where the capsule centre ends after collide-and-slide from p by move;
  /// adds what it touched to flags. `requested` is the move as asked for,
  /// which no slide may turn back against; at most `sweeps` sweeps.
  /// firstHit, if given, receives the point of the first contact;
  /// lowestSide is lowered to the height above the capsule's bottom of each
  /// side contact.
  Vector3 Slide(const ControllerSweep& s, Vector3 p, Vector3 move, Vector3 requested, int& flags,
                int sweeps = kMaxSlideIterations, Vector3* firstHit = nullptr, float* lowestSide = nullptr);
  /// Up by the step height, across, and down again; the end point when that
  /// lands on walkable ground further along than `blockedAt`, else nothing.
  bool StepOver(const ControllerSweep& s, Vector3 start, Vector3 displacement, Vector3 blockedAt, Vector3& out,
                int& flags);
  int MoveController(CharacterController& cc, Vector3 displacement, bool& grounded);
};

inline void PhysicsWorld::Impl::PlaceIfPending(Rigidbody::Internal& bi) {
  if (!bi.unplaced) return;
  bi.unplaced = false;
  // Set in place: setWorldTransform would also count a revision for
  // programs that poll Bullet for changes, which neither we nor Bullet's step read.
  btTransform& t = bi.body->getWorldTransform();
  // Bit for bit the same rotation: the basis built from it is the same too.
  if (!bi.basisKnown || std::memcmp(&bi.basisRotation, &bi.unplacedRotation, sizeof(Quaternion)) != 0) {
    t.setRotation(ToBt(bi.unplacedRotation));
    bi.basisRotation = bi.unplacedRotation;
    bi.basisKnown = true;
  }
  t.setOrigin(ToBt(bi.unplacedOrigin));
  if (bi.unplacedDynamic) bi.body->setInterpolationWorldTransform(t);
}

}  // namespace cd
