/*
 * Builds boxes, spheres and bodies for the physics tests and turns each contact callback into a
 * text entry that tests can count. The shape makers give an object a collider alone, and AddBody
 * then hands it to the simulation. Both note methods run the hook before they store anything, so a
 * hook that throws leaves no entry for that callback.
 */
#include "tests/platform/physics/PhysicsKit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/ComponentType.h"

namespace cd::test {

CD_REGISTER_COMPONENT(ContactProbe)

void ContactProbe::Describe(TypeBuilder<ContactProbe>&) {}

void ContactProbe::Note(const std::string& callback, Collider* other) {
  if (hook) hook(callback);
  events.push_back(callback + ":" + (other ? other->gameObject()->name() : std::string("null")));
}

void ContactProbe::NoteCollision(const std::string& callback, const Collision& c) {
  if (hook) hook(callback);
  // Stored after the hook, so a throwing hook also leaves the previous collision in place.
  lastCollision = c;
  events.push_back(callback + ":" + (c.gameObject ? c.gameObject->name() : std::string("null")));
}

int ContactProbe::Count(const std::string& entry) const {
  return static_cast<int>(std::count(events.begin(), events.end(), entry));
}

int ContactProbe::CountKind(const std::string& callback) const {
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
    // The colon is part of the compared prefix: "TriggerStay" matches "TriggerStay:Box", while a
    // bare "Trigger" matches nothing.
    return e.compare(0, callback.size() + 1, callback + ":") == 0;
  }));
}

GameObject* MakeBox(TestWorld& world, const std::string& name, Vector3 position, Vector3 size, bool trigger) {
  GameObject* go = world.Create(name, position);
  auto* box = go->AddComponent<BoxCollider>();
  box->setSize(size);
  box->setIsTrigger(trigger);
  return go;
}

GameObject* MakeSphere(TestWorld& world, const std::string& name, Vector3 position, float radius, bool trigger) {
  GameObject* go = world.Create(name, position);
  auto* sphere = go->AddComponent<SphereCollider>();
  sphere->setRadius(radius);
  sphere->setIsTrigger(trigger);
  return go;
}

Rigidbody* AddBody(GameObject* go, bool useGravity, float mass) {
  auto* rb = go->AddComponent<Rigidbody>();
  rb->setMass(mass);
  rb->setUseGravity(useGravity);
  return rb;
}

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

}  // namespace cd::test
