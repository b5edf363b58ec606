#pragma once
// Rails for the camera tests: a rail object (node 0) with its nodes as
// children, started by stepping one frame of zero length.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "cameras/Rail.h"
#include "platform/math/Quaternion.h"
#include "tests/support/TestWorld.h"

namespace camera_test {

using cd::GameObject;
using cd::Quaternion;
using cd::Vector3;

/// A rail whose first point is the rail object itself and whose further
/// points are its children, in order. The rail is gathered on the next frame.
inline Rail* AddRail(cd::test::TestWorld& world, std::initializer_list<Vector3> points, bool isEnemy = true,
                     const std::string& name = "Rail") {
  auto it = points.begin();
  GameObject* root = world.Create(name, *it++);
  for (int i = 1; it != points.end(); ++it, ++i) {
    GameObject* node = world.Create(name + "Node" + std::to_string(i), *it);
    node->SetParent(root, true);
  }
  Rail* rail = root->AddComponent<Rail>();
  rail->isEnemy = isEnemy;
  return rail;
}

/// Points along x at y = z = 0.
inline Rail* AddRailX(cd::test::TestWorld& world, std::initializer_list<float> xs, bool isEnemy = true) {
  auto it = xs.begin();
  GameObject* root = world.Create("Rail", {*it++, 0, 0});
  for (int i = 1; it != xs.end(); ++it, ++i)
    world.Create("Node" + std::to_string(i), {*it, 0, 0})->SetParent(root, true);
  Rail* rail = root->AddComponent<Rail>();
  rail->isEnemy = isEnemy;
  return rail;
}

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

/// Degrees between the object's forward axis and the direction to a point.
inline float AngleTo(const GameObject& from, Vector3 point) {
  return Vector3::Angle(from.forward(), point - from.position());
}

}  // namespace camera_test
