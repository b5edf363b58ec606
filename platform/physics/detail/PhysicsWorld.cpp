// The world itself: building Bullet, one fixed step, the engine hooks.

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace cd {

PhysicsWorld::Impl::Impl() {
  BulletHeap::Scope heapScope(heap);
  filter.impl = this;
  Build();
  ReserveStepLists();
}

PhysicsWorld::Impl::~Impl() {
  BulletHeap::Scope heapScope(heap);
  // Components that outlive the world (engine shutdown) forget it.
  for (auto& b : bodies) {
    world->removeRigidBody(b->body.get());
    PhysicsWorld::Unbind(*b->owner);
  }
  for (auto& b : bodies) {
    b->owner->gameObject()->UnwatchPlacement();
    b->owner->gameObject()->RemovePlacementListener(&changes);
  }
  for (auto& c : colliders) Unwatch(*c);
  for (auto& c : colliders) {
    if (c->object) world->removeCollisionObject(c->object.get());
    PhysicsWorld::Unbind(*c->owner);
  }
  bodies.clear();
  toSync.clear();
  colliders.clear();
}

void PhysicsWorld::Impl::Build() {
  // Bullet's default pools hold 4,096 contact manifolds and collision
  // algorithms and write to every slot when made: about 4 MB of pages touched
  // per world, half the page faults of a headless race. The levels peak at 6
  // manifolds and 12 algorithms; past the pool Bullet takes the heap.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<StepWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(ToBt(gravity));
  // Static colliders sleep; only moved objects get new bounds (see docs/physics.md).
  world->setForceUpdateAllAabbs(false);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

void PhysicsWorld::Impl::ReserveStepLists() {
  // The world is made while a scene loads, so the lists a step fills start
  // out large enough for a race: the levels touch a handful of pairs a step
  // and note fewer than ten moved objects. A scene that needs more grows
  // them once, and the grown storage is kept.
  constexpr std::size_t kPairs = 64;
  constexpr std::size_t kContactsPerPair = 4;  // a persistent manifold holds at most four points
  raw.reserve(kPairs);
  contacts.reserve(kPairs * kContactsPerPair);
  touching.reserve(kPairs);
  previous.reserve(kPairs);
  events.reserve(kPairs);
  movedObjects.reserve(kPairs);
  movedSinceStep.reserve(kPairs);
  toSync.reserve(kPairs);
  syncing.reserve(kPairs);
  movedStatics.reserve(kPairs);
  staleBounds.reserve(kPairs);
  mayBeActive.reserve(kPairs);
  collision.contacts.reserve(kPairs * kContactsPerPair);
}

const std::vector<btCollisionObject*>& PhysicsWorld::Impl::StepWorld::Moving() {
  std::vector<btCollisionObject*>& list = impl.mayBeActive;
  list.clear();
  for (auto& b : impl.bodies) list.push_back(b->body.get());
  for (const Tracked& t : impl.movers) list.push_back(t.collider->object.get());
  std::sort(list.begin(), list.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  });
  return list;
}

void PhysicsWorld::Impl::StepWorld::updateAabbs() {
  for (btCollisionObject* o : Moving()) {
    if (getForceUpdateAllAabbs() || o->isActive()) updateSingleAabb(o);
  }
}

void PhysicsWorld::Impl::StepWorld::calculateSimulationIslands() {
  // Bullet's own pass (btSimulationIslandManager's updateActivationState and
  // storeIslandActivationState around the unions) over the moving objects
  // only. Its islands number the dynamic objects in array order, and it
  // writes island tag -1, companion id -2 and hit fraction 1 to every static
  // object at every step. A static collider holds -1, -1 and 1 from its
  // making and nothing else writes them (a hit fraction changes only in
  // continuous collision, which the world does not use); a companion id is
  // only ever asked whether it is below 0 (not in the solver), so passing
  // over them leaves the step as Bullet's, bit for bit.
  const std::vector<btCollisionObject*>& moving = Moving();
  btSimulationIslandManager& islands = *getSimulationIslandManager();
  int dynamic = 0;
  for (btCollisionObject* o : moving) {
    if (!o->isStaticOrKinematicObject()) o->setIslandTag(dynamic++);
    o->setCompanionId(-1);
    o->setHitFraction(1.0f);
  }
  islands.initUnionFind(dynamic);
  islands.findUnions(getDispatcher(), this);
  // As Bullet's: speculative contacts and constraints join islands too (the
  // layer makes neither today).
  for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
    const btCollisionObject* a = m_predictiveManifolds[i]->getBody0();
    const btCollisionObject* b = m_predictiveManifolds[i]->getBody1();
    if (a && b && !a->isStaticOrKinematicObject() && !b->isStaticOrKinematicObject())
      islands.getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
  }
  for (int i = 0; i < m_constraints.size(); ++i) {
    const btTypedConstraint* c = m_constraints[i];
    const btRigidBody& a = c->getRigidBodyA();
    const btRigidBody& b = c->getRigidBodyB();
    if (c->isEnabled() && !a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject())
      islands.getUnionFind().unite(a.getIslandTag(), b.getIslandTag());
  }
  int index = 0;
  for (btCollisionObject* o : moving) {
    if (!o->isStaticOrKinematicObject()) {
      o->setIslandTag(islands.getUnionFind().find(index));
      // The island's bodies are found by their place in the world's array.
      islands.getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
      o->setCompanionId(-1);
      ++index;
    } else {
      o->setIslandTag(-1);
      o->setCompanionId(-2);
    }
  }
}

void PhysicsWorld::Impl::StepWorld::saveKinematicState(btScalar timeStep) {
  // Bullet looks through every collision object for kinematic bodies; ours
  // are among the bodies, and each keeps only its own state.
  for (auto& b : impl.bodies) {
    btRigidBody& body = *b->body;
    if (body.getActivationState() != ISLAND_SLEEPING && body.isKinematicObject()) body.saveKinematicState(timeStep);
  }
}

void PhysicsWorld::Impl::BalanceStatics() {
  // Proxies reach the tree of unmoving ones a few steps after they are made
  // (Bullet moves them over once they have kept still), one by one: a level
  // of thousands of colliders then sits in a tree as deep as its insertion
  // order made it, and every ray walks it. Once they are all there (the tree
  // of moving proxies holds only what moves), the tree is rebuilt top-down.
  if (!balanceStatics) return;
  if (broadphase->m_sets[0].m_leaves > static_cast<int>(bodies.size() + movers.size())) return;
  broadphase->m_sets[1].optimizeTopDown(4);
  balanceStatics = false;
}

void PhysicsWorld::Impl::RebuildIfEmpty() {
  // Anything still registered in Bullet keeps the old world alive. Teardown then runs from the
  // world down to config, because Build alone would free the old config while the old world still
  // pointed at it.
  if (world->getNumCollisionObjects() != 0) return;
  world.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  config.reset();
  // Gravity and the pair filter come from members of Impl, so both carry over into the new world.
  Build();
}

void PhysicsWorld::Impl::Step(float dt) {
  SyncMoving();
  SyncMovedStatics();
  CheckSynced(statics);
  for (auto& b : bodies) b->preStepVelocity = b->body->getLinearVelocity();
  // One step of exactly dt: no sub-stepping, no interpolation.
  world->stepSimulation(dt, 0, dt);
  BalanceStatics();
  WriteBack();
  CollectTouching();
  DiffPairs();
  Deliver();
}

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
  BulletHeap::Scope heapScope(impl_->heap);
  impl_->unloading = nullptr;
  impl_->Step(dt);
}

void PhysicsWorld::SceneUnloading(Scene& scene) { impl_->unloading = &scene; }
void PhysicsWorld::SceneLoaded(Scene&) {
  impl_->unloading = nullptr;
  // A frame may move every static collider of the scene at once (a level
  // switched on): the lists of a step's moved objects grow here, not then.
  const std::size_t most = impl_->statics.size() + impl_->movers.size();
  impl_->movedObjects.reserve(most);
  impl_->movedStatics.reserve(most);
  impl_->movedSinceStep.reserve(most);
  // What a race adds to Bullet (pairs, algorithms, proxies) comes from blocks
  // freed by earlier frames, or from this reserve.
  impl_->heap.KeepHeadroom(Impl::kRaceHeadroom);
  impl_->balanceStatics = true;
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

}  // namespace cd
