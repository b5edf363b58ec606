// Scalar helpers: angles in degrees, clamped lerps, moves that stop.

#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

namespace cd::test {
namespace {

// Results lie above -180 and up to 180: 0 to 190 is 190 - 360 = -170, while an exact half turn
// comes out as +180 from either 0 to 180 or 90 to -90.
TEST(MathfTest, DeltaAngleIsTheShortestSignedTurn) {
  struct Case {
    float from, to, delta;
  };
  for (const Case& c : {Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 190, -170}, Case{0, 170, 170}, Case{720, 0, 0},
                        Case{-30, 30, 60}, Case{0, 180, 180}, Case{90, -90, 180}}) {
    EXPECT_NEAR(Mathf::DeltaAngle(c.from, c.to), c.delta, 1e-4f) << c.from << " -> " << c.to;
  }
}

TEST(MathfTest, WrapAngleStaysInZeroTo360) {
  struct Case {
    float in, out;
  };
  for (const Case& c : {Case{0, 0}, Case{360, 0}, Case{-90, 270}, Case{725, 5}, Case{-720, 0}, Case{359.5f, 359.5f}}) {
    EXPECT_NEAR(Mathf::WrapAngle(c.in), c.out, 1e-4f) << c.in;
  }
  // Adding 360 to so small a negative rounds to 360.0f itself, which is outside the range, so the
  // wrap has to handle that result too.
  float tiny = Mathf::WrapAngle(-1e-7f);
  EXPECT_GE(tiny, 0.0f);
  EXPECT_LT(tiny, 360.0f);
}

TEST(MathfTest, LerpClampsAndMoveTowardsStops) {
  EXPECT_EQ(Mathf::Lerp(2, 4, 0.5f), 3.0f);
  EXPECT_EQ(Mathf::Lerp(2, 4, 7.0f), 4.0f);
  EXPECT_EQ(Mathf::Lerp(2, 4, -7.0f), 2.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 2.0f), 6.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 30), 10.0f);
  EXPECT_EQ(Mathf::MoveTowards(10, 0, 3), 7.0f);
  EXPECT_EQ(Mathf::MoveTowards(10, 0, 30), 0.0f);
  EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::Clamp(-3, -1, 1), -1.0f);
}

TEST(MathfTest, RepeatAndPingPong) {
  EXPECT_NEAR(Mathf::Repeat(7.5f, 3), 1.5f, 1e-5f);
  EXPECT_NEAR(Mathf::Repeat(-0.5f, 3), 2.5f, 1e-5f);
  // The value climbs to 3 and comes back, a period of 6: 4 is one past the top, giving 2, and 7 is
  // one into the next period, giving 1.
  EXPECT_NEAR(Mathf::PingPong(4, 3), 2.0f, 1e-5f);
  EXPECT_NEAR(Mathf::PingPong(7, 3), 1.0f, 1e-5f);
  // A zero length gives 0 instead of the NaN a division by it would produce.
  EXPECT_EQ(Mathf::Repeat(5, 0), 0.0f);
  // Both pairs differ by about 0.001, so the tolerance must grow with the size of the values.
  EXPECT_TRUE(Mathf::Approximately(1000.0f, 1000.001f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

}  // namespace
}  // namespace cd::test
