#pragma once
// A tagged box collider (solid or a trigger volume) in a test world, for the
// tests that lay out ground, walls and zones. Header-only: the support library
// does not link physics, the tests that use this do.

#include <string>

#include "platform/physics/Collider.h"
#include "tests/support/TestWorld.h"

namespace cd::test {

inline GameObject* AddBox(TestWorld& world, const std::string& name, const std::string& tag, Vector3 center,
                          Vector3 size, bool trigger = false) {
  GameObject* box = world.Create(name, center);
  box->setTag(tag);
  auto* collider = box->AddComponent<BoxCollider>();
  collider->setSize(size);
  collider->setIsTrigger(trigger);
  return box;
}

}  // namespace cd::test
