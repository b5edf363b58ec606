// CD_ASSERT stops a build that checks invariants; a release build refuses
// the broken request and keeps going.

#include "platform/core/Assert.h"

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

TEST(AssertTest, AParentCycleStopsACheckingBuildAndIsRefusedOtherwise) {
  TestWorld world;
  GameObject* parent = world.Create("Parent");
  GameObject* child = world.Create("Child");
  child->SetParent(parent, false);
#if CITYDASH_ASSERTS
  EXPECT_DEATH(parent->SetParent(child, false), "assertion failed: .*a parent cycle");
#else
  parent->SetParent(child, false);
  EXPECT_EQ(parent->parent(), nullptr);
  EXPECT_EQ(child->parent(), parent);
#endif
}

}  // namespace
}  // namespace cd::test
