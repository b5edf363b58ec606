// Colliders without a body follow scripted moves that reach them through the
// hierarchy: a moved, turned or scaled ancestor, or a new parent. Static
// colliders are only looked at when something above them moved, so these
// cases are the ones a missed notice would break.

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "tests/platform/physics/PhysicsKit.h"

namespace cd::test {

/// Moves its target in its first update, then destroys it.
class MoveThenDestroy : public Component {
  CD_COMPONENT(MoveThenDestroy)
 public:
  GameObject* target = nullptr;
  void Update() override {
    if (!target) return;
    target->setPosition({0, 0, 1});
    Destroy(target);
    target = nullptr;
  }
};

CD_REGISTER_COMPONENT(MoveThenDestroy)

void MoveThenDestroy::Describe(TypeBuilder<MoveThenDestroy>&) {}

namespace {

/// Distance along +z from the origin to the first collider hit, -1 if none.
float HitAhead(GameObject** what = nullptr) {
  RaycastHit hit;
  if (!Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50.0f)) return -1.0f;
  if (what) *what = hit.gameObject();
  return hit.distance;
}

class StaticFollowTest : public ::testing::Test {
 protected:
  TestWorld world;
};

TEST(StaticFollow, AMovedAncestorCarriesItsStaticCollider) {
  // Grand -> Parent -> a unit box 6 ahead of the origin (its face at 5.5).
  struct Case {
    const char* what;
    std::function<void(GameObject* grand, GameObject* parent)> move;
    float expected;
  };
  const Case cases[] = {
      {"parent moved",
       [](GameObject*, GameObject* p) {
         p->setPosition({0, 0, -2});
       },
       3.5f},
      {"grandparent moved",
       [](GameObject* g, GameObject*) {
         g->Translate({0, 0, 1});
       },
       6.5f},
      {"parent turned away",
       [](GameObject*, GameObject* p) {
         p->setLocalEulerAngles({0, 90, 0});
       },
       -1.0f},
      {"grandparent scaled",
       [](GameObject* g, GameObject*) {
         g->setLocalScale({1, 1, 0.5f});
       },
       2.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld fresh;
    GameObject* grand = fresh.Create("Grand");
    GameObject* parent = fresh.Create("Parent");
    parent->SetParent(grand);
    GameObject* box = MakeBox(fresh, "Box", {0, 0, 6}, {1, 1, 1});
    box->SetParent(parent);
    // Another static collider that nothing moves stays where it is.
    MakeBox(fresh, "Still", {0, 0, 20}, {1, 1, 1});
    Steps(fresh, 1);
    GameObject* seen = nullptr;
    ASSERT_NEAR(HitAhead(&seen), 5.5f, 1e-3f);
    EXPECT_EQ(seen, box);

    c.move(grand, parent);
    Steps(fresh, 1);
    float expected = c.expected < 0 ? 19.5f : c.expected;
    EXPECT_NEAR(HitAhead(&seen), expected, 1e-3f);
    EXPECT_EQ(seen->name(), c.expected < 0 ? "Still" : "Box");

    // Moves in later steps are followed too, not only the first one.
    parent->setLocalEulerAngles({0, 0, 0});
    grand->setLocalScale({1, 1, 1});
    grand->setPosition({0, 0, 0});
    parent->setPosition({0, 0, 1});
    Steps(fresh, 1);
    EXPECT_NEAR(HitAhead(), 6.5f, 1e-3f);
  }
}

TEST(StaticFollow, AColliderIsFollowedHoweverItCameUnderTheMover) {
  // A move is only heard where a static collider sits below the moved object,
  // so each way a collider comes to sit below one must be counted. Each case
  // leaves a unit box 6 ahead of the mover, which is at the origin.
  struct Case {
    const char* what;
    std::function<GameObject*(TestWorld& w)> build;  // returns the mover
  };
  const Case cases[] = {
      {"switched off and on again",
       [](TestWorld& w) {
         GameObject* mover = w.Create("Mover");
         GameObject* box = MakeBox(w, "Box", {0, 0, 6}, {1, 1, 1});
         box->SetParent(mover);
         Steps(w, 1);
         box->GetComponent<BoxCollider>()->setEnabled(false);
         Steps(w, 1);
         box->GetComponent<BoxCollider>()->setEnabled(true);
         return mover;
       }},
      {"its parent re-parented under the mover",
       [](TestWorld& w) {
         GameObject* mover = w.Create("Mover");
         GameObject* holder = w.Create("Holder");
         GameObject* box = MakeBox(w, "Box", {0, 0, 6}, {1, 1, 1});
         box->SetParent(holder);
         Steps(w, 1);
         holder->SetParent(mover);
         return mover;
       }},
      {"its body switched off",
       [](TestWorld& w) {
         GameObject* mover = w.Create("Mover");
         Rigidbody* body = AddBody(mover, false);
         body->setKinematic(true);
         GameObject* box = MakeBox(w, "Box", {0, 0, 6}, {1, 1, 1});
         box->SetParent(mover);
         Steps(w, 1);
         body->setEnabled(false);
         return mover;
       }},
      {"a copy of its parent",
       [](TestWorld& w) {
         GameObject* original = w.Create("Original", {10, 0, 0});
         MakeBox(w, "Box", {10, 0, 6}, {1, 1, 1})->SetParent(original);
         Steps(w, 1);
         GameObject* copy = Instantiate(*original);
         copy->setPosition({0, 0, 0});
         return copy;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    GameObject* mover = c.build(w);
    Steps(w, 1);
    ASSERT_NEAR(HitAhead(), 5.5f, 1e-3f);
    mover->setPosition({0, 0, -2});
    Steps(w, 1);
    EXPECT_NEAR(HitAhead(), 3.5f, 1e-3f);
  }
}

TEST_F(StaticFollowTest, AReparentedStaticColliderIsPlacedUnderItsNewParent) {
  GameObject* anchor = world.Create("Anchor", {0, 0, -3});
  GameObject* box = MakeBox(world, "Box", {0, 0, 5}, {1, 1, 1});
  Steps(world, 1);
  ASSERT_NEAR(HitAhead(), 4.5f, 1e-3f);

  // Local placement kept: 5 ahead of the anchor, 2 ahead of the origin.
  box->SetParent(anchor, false);
  Steps(world, 1);
  EXPECT_NEAR(HitAhead(), 1.5f, 1e-3f);

  // Then the new parent carries it.
  anchor->setPosition({0, 0, 0});
  Steps(world, 1);
  EXPECT_NEAR(HitAhead(), 4.5f, 1e-3f);

  // An ancestor re-parented, keeping its local placement, takes the box along.
  GameObject* holder = world.Create("Holder", {0, 0, 2});
  GameObject* far = world.Create("Far", {0, 0, 10});
  anchor->SetParent(holder, false);
  Steps(world, 1);
  EXPECT_NEAR(HitAhead(), 6.5f, 1e-3f);
  holder->SetParent(far, false);
  Steps(world, 1);
  EXPECT_NEAR(HitAhead(), 16.5f, 1e-3f);

  // Back to the scene root, keeping the world placement: it stays put.
  box->SetParent(nullptr, true);
  far->setPosition({0, 0, 30});
  Steps(world, 1);
  EXPECT_NEAR(HitAhead(), 16.5f, 1e-3f);
}

TEST_F(StaticFollowTest, AMovedParentDestroyedBeforeTheStepLeavesNothingBehind) {
  GameObject* parent = world.Create("Parent");
  GameObject* box = MakeBox(world, "Box", {0, 0, 5}, {1, 1, 1});
  box->SetParent(parent);
  GameObject* other = MakeBox(world, "Other", {0, 0, 12}, {1, 1, 1});
  Steps(world, 1);
  ASSERT_NEAR(HitAhead(), 4.5f, 1e-3f);

  // Moved and destroyed in one frame after its step: the next step hears of
  // an object that is gone.
  auto* mover = world.Create("Mover")->AddComponent<MoveThenDestroy>();
  mover->target = parent;
  other->setPosition({0, 0, 9});
  Steps(world, 2);
  GameObject* seen = nullptr;
  EXPECT_NEAR(HitAhead(&seen), 8.5f, 1e-3f);
  EXPECT_EQ(seen, other);

  // Moving on works as before.
  other->setPosition({0, 0, 4});
  Steps(world, 1);
  EXPECT_NEAR(HitAhead(), 3.5f, 1e-3f);
}

}  // namespace
}  // namespace cd::test
