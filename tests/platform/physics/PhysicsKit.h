#pragma once
// Helpers for the physics tests: scene pieces built in code, one fixed step
// per frame, and a probe component that writes down every contact callback.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace cd::test {

/// Notes "Callback:Other" for every trigger and collision callback, and keeps
/// the last collision it heard. `hook` runs first and may throw.
class ContactProbe : public Component {
  CD_COMPONENT(ContactProbe)
 public:
  std::vector<std::string> events;
  std::function<void(const std::string& callback)> hook;
  Collision lastCollision;

  int Count(const std::string& entry) const;
  /// Entries whose callback is `callback` ("TriggerStay"), whatever the other.
  int CountKind(const std::string& callback) const;

  void OnTriggerEnter(Collider* other) override { Note("TriggerEnter", other); }
  void OnTriggerStay(Collider* other) override { Note("TriggerStay", other); }
  void OnTriggerExit(Collider* other) override { Note("TriggerExit", other); }
  void OnCollisionEnter(const Collision& c) override { NoteCollision("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { NoteCollision("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { NoteCollision("CollisionExit", c); }

 private:
  void Note(const std::string& callback, Collider* other);
  void NoteCollision(const std::string& callback, const Collision& c);
};

/// One physics step per frame of exactly the fixed step.
inline void Steps(TestWorld& world, int steps = 1) { world.Step(steps, 0.02f); }

GameObject* MakeBox(TestWorld& world, const std::string& name, Vector3 position, Vector3 size, bool trigger = false);
GameObject* MakeSphere(TestWorld& world, const std::string& name, Vector3 position, float radius, bool trigger = false);
/// Adds a rigid body (mass 1, gravity on unless told) to the object.
Rigidbody* AddBody(GameObject* go, bool useGravity = true, float mass = 1.0f);

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance);

}  // namespace cd::test
