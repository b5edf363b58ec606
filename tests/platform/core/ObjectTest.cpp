// Generational ids: a reference to a destroyed object stays empty when its
// slot is handed to a new object, and each run reads its own objects only.

#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/Lifecycle.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

struct Plain : Object {};

TEST(ObjectTest, AStaleReferenceNeverSeesTheObjectThatTakesItsSlot) {
  TestWorld world;
  Ref<GameObject> old(world.Create("Old"));
  const ObjectId oldId = old.id();
  Destroy(old.get());
  world.Step(1);
  ASSERT_FALSE(old);
  // The freed slots go to the next objects made; the first to take the old
  // one's index must not answer to the old id.
  bool reused = false;
  for (int i = 0; i < 8 && !reused; ++i) {
    GameObject* fresh = world.Create("Fresh");
    if (fresh->id().index != oldId.index) continue;
    reused = true;
    EXPECT_NE(fresh->id().generation, oldId.generation);
    EXPECT_EQ(Ref<GameObject>(fresh).get(), fresh);
  }
  EXPECT_TRUE(reused);
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_EQ(Object::Resolve(oldId), nullptr);
  EXPECT_EQ(Object::Resolve(ObjectId{}), nullptr);
}

// A thread without an engine keeps objects of its own; an engine made on it
// reads its own while it runs (ids count from 1 in each run), and the
// thread's read again once it has gone.
TEST(ObjectTest, ReferencesReadTheObjectsOfTheCurrentRun) {
  std::thread([] {
    auto own = std::make_unique<Plain>();
    Ref<Plain> ownRef(own.get());
    EXPECT_EQ(ownRef.get(), own.get());
    {
      TestWorld world;
      GameObject* inRun = world.Create("InRun");
      EXPECT_EQ(Ref<GameObject>(inRun).get(), inRun);
      world.Step(1);
      EXPECT_EQ(Ref<GameObject>(inRun).get(), inRun);
    }
    EXPECT_EQ(ownRef.get(), own.get());
    Ref<Plain> gone(own.get());
    own.reset();
    EXPECT_FALSE(gone);
  }).join();
}

}  // namespace
}  // namespace cd::test
