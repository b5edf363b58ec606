/*
 * Lets the math tests compare vectors and rotations within a tolerance and print readable values
 * when a check fails. The printers sit in cd beside the types because the test framework finds
 * them by argument-dependent lookup.
 */
#pragma once
// Tolerant comparisons for the math tests.

#include <gtest/gtest.h>

#include <ostream>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace cd {
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Quaternion& q, std::ostream* os) {
  *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace cd

namespace cd::test {

// Measures straight-line distance, not each component. A NaN makes the comparison false, so it
// fails.
inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
  if (Vector3::Distance(a, b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not near (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

/// Same rotation (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float degrees = 1e-2f) {
  // Comparing the angle instead of the components is what lets q match -q.
  float angle = Quaternion::Angle(a, b);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

}  // namespace cd::test
