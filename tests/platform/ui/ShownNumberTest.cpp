// A readout skips making its text only while its label still reads what the
// same number gave it.

#include "platform/ui/ShownNumber.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/TestWorld.h"

namespace {

TEST(ShownNumber, ShowsAgainWhenTheNumberOrTheLabelChanged) {
  cd::test::TestWorld world;
  cd::Text& label = *world.Create("Label")->AddComponent<cd::Text>();
  cd::ShownNumber shown;
  EXPECT_FALSE(shown.IsShowing(label, 0.0)) << "nothing shown yet, even where the label is empty";

  shown.Show(label, 1.5, "1.5");
  EXPECT_EQ(label.text(), "1.5");
  // Two things must hold: the number is the one last shown, and the label still reads the text
  // given with it. Asking for 2.5 fails the first, and text written from outside fails the second.
  EXPECT_TRUE(shown.IsShowing(label, 1.5));
  EXPECT_FALSE(shown.IsShowing(label, 2.5));

  label.setText("written by someone else");
  EXPECT_FALSE(shown.IsShowing(label, 1.5)) << "the label no longer reads what 1.5 gave it";

  shown.Show(label, 0.0, "0");
  // 0.0 == -0.0 is true in floating point, so a plain comparison would keep the old text. The sign
  // bit tells them apart.
  EXPECT_FALSE(shown.IsShowing(label, -0.0)) << "-0 may be written otherwise than 0";

  // A plain comparison fails the other way here: NaN never equals itself, so its text would be
  // made again each time.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  shown.Show(label, nan, "nan");
  EXPECT_TRUE(shown.IsShowing(label, nan)) << "the same bits, though NaN equals nothing";

  cd::Text& other = *world.Create("Other")->AddComponent<cd::Text>();
  EXPECT_FALSE(shown.IsShowing(other, nan)) << "another label that reads otherwise";
}

}  // namespace
