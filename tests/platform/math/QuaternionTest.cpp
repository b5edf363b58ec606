// Rotation conventions: left-handed axes, Euler angles applied z, x, y.

#include "platform/math/Quaternion.h"

#include <gtest/gtest.h>

#include "tests/platform/math/MathTestUtil.h"

namespace cd::test {
namespace {

// One rotation and the vector it must produce; the text describes the turn in words.
struct TurnCase {
  const char* what;
  Vector3 euler;
  Vector3 input;
  Vector3 output;
};

// Shows the description in test output in place of a raw dump of the struct's bytes.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.what; }

class EulerTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(EulerTurnTest, TurnsVectorsAsTheAxesSay) {
  const TurnCase& c = GetParam();
  EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.output));
}

// The first eight cases use one axis each and fix the sign of each turn. The last three combine
// two axes to fix the order. With pitch 90 and yaw 90, pitch leaves +x alone and yaw takes it to
// -z; done the other way round, yaw would give -z and pitch would then tip that up to +y.
INSTANTIATE_TEST_SUITE_P(
    Known, EulerTurnTest,
    ::testing::Values(TurnCase{"yaw 90 turns forward to the right", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                      TurnCase{"yaw 90 turns right to back", {0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
                      TurnCase{"yaw -90 turns forward to the left", {0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
                      TurnCase{"yaw 180 turns right to left", {0, 180, 0}, {1, 0, 0}, {-1, 0, 0}},
                      TurnCase{"pitch 90 tips forward down", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                      TurnCase{"pitch 90 tips up forward", {90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                      TurnCase{"roll 90 turns right to up", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                      TurnCase{"roll leaves forward", {0, 0, 90}, {0, 0, 1}, {0, 0, 1}},
                      // Order: z first, then x, then y.
                      TurnCase{"pitch before yaw", {90, 90, 0}, {1, 0, 0}, {0, 0, -1}},
                      TurnCase{"roll before pitch", {90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
                      TurnCase{"roll before yaw", {0, 90, 90}, {1, 0, 0}, {0, 1, 0}}));

class EulerRoundTripTest : public ::testing::TestWithParam<Vector3> {};

// Compares rotations, not angles, because different triples can describe one rotation. A pitch of
// 100 can come back as another triple, and at a pitch of 90 or -90 yaw and roll turn about the
// same line, so only their combination is determined.
TEST_P(EulerRoundTripTest, EulerAnglesGiveBackTheSameRotationInRange) {
  Quaternion q = Quaternion::Euler(GetParam());
  Vector3 e = q.eulerAngles();
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(e[i], 0.0f);
    EXPECT_LT(e[i], 360.0f);
  }
  EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q));
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTripTest,
                         ::testing::Values(Vector3{0, 0, 0}, Vector3{10, 20, 30}, Vector3{-10, -20, -30},
                                           Vector3{45, 400, 0}, Vector3{80, 170, -100}, Vector3{100, 0, 0},
                                           Vector3{-89, 10, 5}, Vector3{90, 30, 0}, Vector3{-90, 30, 40},
                                           Vector3{270, 200, 10}, Vector3{0, 359.99f, 0}, Vector3{179, -179, 179}));

// Here the angles themselves can be compared, as each pitch stays within 90 degrees of level and
// the triple is then unique up to whole turns: 400 reads back as 40, and -100 as 260.
TEST(QuaternionTest, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in;
    Vector3 out;
  };
  for (const Case& c :
       {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, -20, -30}, {350, 340, 330}}, Case{{45, 400, 0}, {45, 40, 0}},
        Case{{80, 170, -100}, {80, 170, 260}}, Case{{0, -90, 0}, {0, 270, 0}}}) {
    EXPECT_TRUE(Near(Quaternion::Euler(c.in).eulerAngles(), c.out, 1e-2f)) << c.in.x << " " << c.in.y << " " << c.in.z;
  }
}

TEST(QuaternionTest, LookRotationPointsForwardAlongTheDirection) {
  EXPECT_NEAR(Quaternion::LookRotation({1, 0, 0}).eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::LookRotation({0, 0, -3}).eulerAngles().y, 180.0f, 1e-3f);
  // The direction drops as much as it goes forward, so it dips 45 degrees, and positive pitch is
  // downward. The top of the object leans forward by the same 45 degrees.
  Quaternion down = Quaternion::LookRotation({0, -1, 1});
  EXPECT_TRUE(Near(down.eulerAngles(), {45, 0, 0}, 1e-3f));
  EXPECT_TRUE(Near(down * Vector3::up(), Vector3(0, 1, 1).normalized()));  // up stays as close to up as it can

  // The first two directions run along the vertical, where an upward hint is parallel to the
  // direction and cannot settle the roll. Just the forward axis is checked, so the roll chosen
  // there stays open.
  for (Vector3 dir : {Vector3{0, 1, 0}, Vector3{0, -2, 0}, Vector3{3, -1, 2}}) {
    EXPECT_TRUE(Near(Quaternion::LookRotation(dir) * Vector3::forward(), dir.normalized()));
  }
  // A zero vector has no direction to face, so the result is no rotation.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  Quaternion sideways = Quaternion::LookRotation({0, 0, 1}, {1, 0, 0});  // up given as +x
  EXPECT_TRUE(Near(sideways * Vector3::up(), {1, 0, 0}));
}

TEST(QuaternionTest, LerpIsANormalisedBlendWithAClampedFactorTakingTheShortWay) {
  Quaternion a = Quaternion::Euler(0, 10, 0);
  Quaternion b = Quaternion::Euler(0, 350, 0);
  // From 10 to 350 the short way is 20 degrees back through 0, so the midpoint is no rotation. The
  // long way would have passed through 180.
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::identity()));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1.0f), a));

  // The same target written as -q still blends the short way.
  Quaternion q = Quaternion::Euler(0, 90, 0);
  // The dot product of the identity and this form is negative, so the blend must flip one sign. A
  // plain average would give y = -0.354 and w = 0.146 before scaling, a turn of -135 degrees
  // instead of 45.
  Quaternion minusQ{-q.x, -q.y, -q.z, -q.w};
  Quaternion half = Quaternion::Lerp(Quaternion::identity(), minusQ, 0.5f);
  EXPECT_TRUE(SameRotation(half, Quaternion::Euler(0, 45, 0)));
  // Averaging two unit quaternions shortens them, so the result has to be scaled back to length 1.
  EXPECT_NEAR(Quaternion::Dot(half, half), 1.0f, 1e-5f);
  // A linear blend, not an even-speed one: a quarter of the way across 170 degrees
  // is 2 atan(0.25 sin 85 / (0.75 + 0.25 cos 85)), short of 42.5.
  EXPECT_NEAR(Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(0, 170, 0), 0.25f).eulerAngles().y, 35.77f,
              0.01f);
}

TEST(QuaternionTest, InverseAngleFromToAndRotateTowards) {
  Quaternion q = Quaternion::Euler(30, 60, 90);
  EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3}));
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // The angle is unsigned and takes the short way: a yaw of 270 is 90 degrees in the other
  // direction.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
  EXPECT_TRUE(Near(Quaternion::FromToRotation({0, 0, 1}, {1, 0, 0}) * Vector3{0, 0, 1}, {1, 0, 0}));
  // Opposite vectors have a zero cross product and so give no turning axis. Any perpendicular axis
  // will do, which is why the test looks at where the vector ends up and not at the rotation.
  EXPECT_TRUE(Near(Quaternion::FromToRotation({0, 0, 1}, {0, 0, -1}) * Vector3{0, 0, 1}, {0, 0, -1}));

  Quaternion to = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::RotateTowards(Quaternion::identity(), to, 30)),
              30.0f, 1e-2f);
  // The limit of 120 exceeds the 90 degrees left, so the target itself is returned.
  EXPECT_EQ(Quaternion::RotateTowards(Quaternion::identity(), to, 120), to);  // never past the target
}

}  // namespace
}  // namespace cd::test
