// Vector helpers: clamped lerps, moves that stop at the target.

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <gtest/gtest.h>

#include "tests/platform/math/MathTestUtil.h"

namespace cd::test {
namespace {

TEST(VectorTest, LerpClampsItsFactor) {
  Vector3 a{0, 0, 0};
  Vector3 b{2, 4, -6};
  EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(1, 2, -3));
  EXPECT_EQ(Vector3::Lerp(a, b, 1.5f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -0.5f), a);
  // Without the clamp the line continues past b: 2 * 1.5 = 3 on x.
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(3, 6, -9));
  EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 3.0f), Vector2(2, 4));
  EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, -3.0f), Vector2(0, 0));
}

TEST(VectorTest, MoveTowardsNeverOvershoots) {
  struct Case {
    Vector3 from, to;
    float step;
    Vector3 expected;
  };
  // The cases cover a step shorter than, equal to and longer than the distance, then a start
  // already at the target, where dividing by the distance would give NaN. In the last, 2.5 is half
  // of the length 5 of (3, 4, 0).
  for (const Case& c : {Case{{0, 0, 0}, {0, 0, 10}, 3, {0, 0, 3}}, Case{{0, 0, 0}, {0, 0, 10}, 10, {0, 0, 10}},
                        Case{{0, 0, 0}, {0, 0, 10}, 25, {0, 0, 10}}, Case{{1, 1, 1}, {1, 1, 1}, 5, {1, 1, 1}},
                        Case{{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}}}) {
    EXPECT_TRUE(Near(Vector3::MoveTowards(c.from, c.to, c.step), c.expected));
  }
  // Many small steps arrive exactly.
  Vector3 p{0, 0, 0};
  // The target is about 0.76 away, so about 77 steps reach it and the rest must hold it there
  // without jitter.
  for (int i = 0; i < 100; ++i) p = Vector3::MoveTowards(p, {0.3f, 0, 0.7f}, 0.01f);
  EXPECT_EQ(p, Vector3(0.3f, 0, 0.7f));
}

TEST(VectorTest, DirectionsAnglesAndPlanes) {
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());  // left-handed axes
  // A zero vector stays zero instead of being divided by its length.
  EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
  EXPECT_TRUE(Near(Vector3(0, 3, 4).normalized(), {0, 0.6f, 0.8f}));
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 0, 5}), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-4f);
  EXPECT_EQ(Vector3::Angle({0, 0, 0}, {1, 0, 0}), 0.0f);
  // The normal need not have length 1: the dot product 4 over the squared length 4 removes (0, 2,
  // 0) once.
  EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 2, 3}, {0, 2, 0}), {1, 0, 3}));
  // A zero normal defines no plane, so the vector is returned unchanged.
  EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::zero()), Vector3(1, 2, 3));
}

}  // namespace
}  // namespace cd::test
