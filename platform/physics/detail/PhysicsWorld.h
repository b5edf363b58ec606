#pragma once
// The physics service: one Bullet world for the engine, stepped in the fixed
// steps of the frame loop. Colliders, rigid bodies and character controllers
// register themselves while they are enabled; game code reaches the world only
// through the Physics functions, the components and their callbacks.
//
// Each fixed step (after the components' FixedUpdate):
//   1. scripted moves are picked up: a dynamic body whose object (or an
//      ancestor) was moved is teleported there, velocity kept; a kinematic body
//      is carried there and pushes dynamic bodies on its way; colliders without
//      a body follow their objects;
//   2. Bullet steps once by the fixed step;
//   3. dynamic bodies write their poses back to their objects;
//   4. trigger and collision enter / stay / exit go to the components on both
//      objects of every pair, ordered by the colliders' creation order.
//
// Main thread only.

#include <memory>

#include "platform/core/Engine.h"
#include "platform/math/Vector3.h"

namespace cd {

class Collider;
class CharacterController;
class Rigidbody;
struct RaycastHit;
namespace Physics {
enum class Triggers;
}

class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  /// The engine's world, created on first use.
  static PhysicsWorld& Get();
  /// The world if the current engine has one (nullptr during shutdown too).
  static PhysicsWorld* Find();

  void FixedStep(float dt) override;
  void SceneUnloading(Scene& scene) override;
  void SceneLoaded(Scene& scene) override;

  // --- Registration by the components ------------------------------------
  void AddCollider(Collider& collider);
  /// With deliverExits, the pairs the collider was in hear their exit now.
  void RemoveCollider(Collider& collider, bool deliverExits);
  /// Shape, centre or trigger flag changed.
  void ColliderChanged(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body, bool deliverExits);
  /// Mass, kinematic, gravity, rotation freeze or drag changed.
  void BodyChanged(Rigidbody& body);
  /// A collider is about to be freed: forget every trace of it.
  void Forget(Collider& collider);

  // --- Queries and settings -------------------------------------------------
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit, Physics::Triggers triggers);
  void IgnoreCollision(Collider& a, Collider& b, bool ignore);
  Vector3 gravity() const;
  void setGravity(Vector3 g);
  bool queriesHitTriggers() const;
  void setQueriesHitTriggers(bool hit);

  /// Character controller move with collision and sliding; returns the
  /// collision flags and writes whether ground was touched.
  int MoveController(CharacterController& controller, Vector3 displacement, bool& grounded);

  /// Counts, for tests and readouts.
  int bodyCount() const;
  int colliderCount() const;

  /// Bullet internals (platform/physics only).
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  static void Unbind(Collider& collider);
  static void Unbind(Rigidbody& body);

  std::unique_ptr<Impl> impl_;
};

}  // namespace cd
