// Transforms with parents, and the scene queries.

#include "platform/core/GameObject.h"

#include <gtest/gtest.h>

#include "platform/core/Lifecycle.h"
#include "platform/core/Scene.h"
#include "tests/platform/core/Recorder.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

// The default tolerance absorbs float rounding from the rotations. EXPECT_NEAR does not return on
// failure, so a mismatch reports every wrong axis, labelled.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

class TransformTest : public ::testing::Test {
 protected:
  // A parent at (1, 2, 3), turned 90 degrees to the right, twice the size.
  GameObject* Parent() {
    // This object has no parent, so the local turn and scale set below are also its world ones.
    GameObject* p = world.Create("Parent", {1, 2, 3});
    p->setLocalEulerAngles({0, 90, 0});
    p->setLocalScale({2, 2, 2});
    return p;
  }

  TestWorld world;
};

TEST_F(TransformTest, WorldPlacementWalksTheParents) {
  GameObject* parent = Parent();
  GameObject* child = world.Create("Child");
  child->SetParent(parent, false);
  child->setLocalPosition({1, 0, 0});
  child->setLocalEulerAngles({0, 90, 0});

  // Local +x is world -z after the parent's turn, and twice as long.
  ExpectNear(child->position(), {1, 2, 1});
  ExpectNear(child->eulerAngles(), {0, 180, 0});
  ExpectNear(child->forward(), {0, 0, -1});
  ExpectNear(child->lossyScale(), {2, 2, 2});
  // Points take scale, turn and offset: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0) and
  // lands at (3, 2, 3).
  ExpectNear(parent->TransformPoint({0, 0, 1}), {3, 2, 3});
  ExpectNear(parent->InverseTransformPoint({3, 2, 3}), {0, 0, 1});
  // Directions take only the turn, so the length stays 1 in spite of the parent's scale of 2.
  ExpectNear(parent->InverseTransformDirection({1, 0, 0}), {0, 0, 1});

  // The world offset from the parent is (0, 0, 4). Undoing the turn gives (-4, 0, 0), and undoing
  // the scale gives (-2, 0, 0).
  child->setPosition({1, 2, 7});
  ExpectNear(child->localPosition(), {-2, 0, 0});
  // To face world forward the child must cancel the parent's 90 degrees; the local yaw of -90
  // reads back as 270.
  child->setRotation(Quaternion::identity());
  ExpectNear(child->localEulerAngles(), {0, 270, 0});

  // Two levels up, the turns now cancel but the scale of 2 still applies, so one local unit
  // forward goes from z = 7 to z = 9.
  GameObject* grandchild = world.Create("Grandchild");
  grandchild->SetParent(child, false);
  grandchild->setLocalPosition({0, 0, 1});
  ExpectNear(grandchild->position(), {1, 2, 9});
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
  GameObject* parent = Parent();

  GameObject* kept = world.Create("Kept", {1, 2, 5});
  // Keeping the world placement rewrites the local values: the offset (0, 0, 2) becomes (-1, 0, 0)
  // and the scale becomes 1 / 2.
  kept->SetParent(parent, true);
  ExpectNear(kept->position(), {1, 2, 5});
  ExpectNear(kept->localPosition(), {-1, 0, 0});
  ExpectNear(kept->forward(), {0, 0, 1});
  ExpectNear(kept->localScale(), {0.5f, 0.5f, 0.5f});
  ExpectNear(kept->lossyScale(), {1, 1, 1});

  GameObject* moved = world.Create("Moved", {1, 2, 5});
  // Here the local values stay and the object moves: (1, 2, 5) doubles to (2, 4, 10), turns to
  // (10, 4, -2) and ends at (11, 6, 1).
  moved->SetParent(parent, false);
  ExpectNear(moved->localPosition(), {1, 2, 5});
  ExpectNear(moved->position(), Vector3(1, 2, 3) + Quaternion::Euler(0, 90, 0) * Vector3(2, 4, 10));

  // Back to the root, keeping the world placement.
  kept->SetParent(nullptr, true);
  ExpectNear(kept->position(), {1, 2, 5});
  ExpectNear(kept->localScale(), {1, 1, 1});
  // Leaving the parent also takes the object out of its child list, so the one that joined second
  // is now at index 0.
  EXPECT_EQ(parent->childCount(), 1);
  EXPECT_EQ(parent->child(0), moved);
}

TEST_F(TransformTest, LookAtTurnsForwardTowardsTheTarget) {
  GameObject* go = world.Create("Looker", {1, 0, 1});
  go->LookAt({2, 0, 1});
  ExpectNear(go->forward(), {1, 0, 0});
  EXPECT_NEAR(go->eulerAngles().y, 90.0f, 1e-3f);

  go->LookAt({1, 1, 2});  // up and ahead: pitch is negative, so stored as 315
  ExpectNear(go->forward(), Vector3(0, 1, 1).normalized());
  EXPECT_NEAR(go->eulerAngles().x, 315.0f, 1e-3f);

  // The direction is parallel to the up axis, which leaves the heading open, so only forward is
  // checked and no angle.
  go->LookAt({1, 5, 1});  // straight up: forward still points at it
  ExpectNear(go->forward(), {0, 1, 0});

  Vector3 before = go->forward();
  go->LookAt(go->position());  // onto itself: no change
  ExpectNear(go->forward(), before);
}

TEST_F(TransformTest, TranslateAndRotateInSelfOrWorldAxes) {
  GameObject* parent = Parent();
  GameObject* go = world.Create("Mover");
  go->SetParent(parent, false);
  // With a local position of zero this is the parent's own position, (1, 2, 3).
  Vector3 start = go->position();

  go->Translate({0, 0, 1}, Space::Self);  // along its own forward: world +x, unscaled
  ExpectNear(go->position(), start + Vector3(1, 0, 0));
  go->Translate({0, 0, 1}, Space::World);
  ExpectNear(go->position(), start + Vector3(1, 0, 1));

  // Each case starts from a yaw of 90, where forward is world +x, so that the two spaces give
  // different results. Pitching about world x would leave forward as it is, and so would rolling
  // about the object's own forward.
  GameObject* free = world.Create("Free");
  free->setEulerAngles({0, 90, 0});
  free->Rotate({90, 0, 0}, Space::Self);  // pitch about its own right axis: forward tips down
  ExpectNear(free->forward(), {0, -1, 0});
  // Undo the pitch, so that the roll starts from the same yaw as the first case.
  free->setEulerAngles({0, 90, 0});
  free->Rotate({0, 0, 90}, Space::World);  // roll about world forward
  ExpectNear(free->forward(), {0, 1, 0});
}

class QueryTest : public ::testing::Test {
 protected:
  GameObject* Child(GameObject* parent, const std::string& name, bool withRecorder) {
    GameObject* go = world.Create(name);
    go->SetParent(parent, false);
    if (withRecorder) go->AddComponent<Recorder>();
    return go;
  }

  TestWorld world;
};

// Leaf lies deeper than Last but under an earlier sibling, so finding Leaf first tells depth-first
// order from breadth-first. Hidden is inactive and counts only when the argument is true.
TEST_F(QueryTest, ComponentsInChildrenComeSelfFirstThenDepthFirst) {
  GameObject* root = world.Create("Root");
  GameObject* hidden = Child(root, "Hidden", true);
  GameObject* branch = Child(root, "Branch", false);
  GameObject* leaf = Child(branch, "Leaf", true);
  GameObject* last = Child(root, "Last", true);
  hidden->SetActive(false);

  auto names = [](const std::vector<Recorder*>& list) {
    std::vector<std::string> out;
    for (auto* r : list) out.push_back(r->gameObject()->name());
    return out;
  };
  EXPECT_EQ(root->GetComponentInChildren<Recorder>()->gameObject(), leaf);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true)->gameObject(), hidden);
  EXPECT_EQ(names(root->GetComponentsInChildren<Recorder>()), (std::vector<std::string>{"Leaf", "Last"}));
  EXPECT_EQ(names(root->GetComponentsInChildren<Recorder>(true)), (std::vector<std::string>{"Hidden", "Leaf", "Last"}));
  // The upward search starts at the object itself. The null result for Branch needs Root to have
  // no Recorder yet, so this comes before the AddComponent below.
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>()->gameObject(), leaf);
  EXPECT_EQ(branch->GetComponentInParent<Recorder>(), nullptr);

  root->AddComponent<Recorder>();
  EXPECT_EQ(root->GetComponentInChildren<Recorder>()->gameObject(), root);
  EXPECT_EQ(root->FindChild("Branch/Leaf"), leaf);
  EXPECT_EQ(root->FindChild("Branch/Nope"), nullptr);
  // Inactive siblings keep their place: Hidden is 0, Branch 1 and Last 2.
  EXPECT_EQ(last->siblingIndex(), 2);
}

// The inactive object shares its name and tag with a later active one and was created first, so a
// search that failed to skip it would return it instead of `a`.
TEST_F(QueryTest, SceneSearchesSkipInactiveObjectsAndDisabledComponents) {
  GameObject* off = world.Create("Runner");
  off->setTag("Player");
  off->AddComponent<Recorder>();
  off->SetActive(false);
  GameObject* disabled = world.Create("Disabled");
  disabled->AddComponent<Recorder>()->setEnabled(false);
  GameObject* a = world.Create("Runner");
  a->setTag("Player");
  a->AddComponent<Recorder>();
  GameObject* b = world.Create("Enemy");
  b->setTag("Player");
  b->AddComponent<Recorder>();
  world.Create("Other");

  EXPECT_EQ(world.scene().FindActiveWithTag("Player"), (std::vector<GameObject*>{a, b}));
  EXPECT_TRUE(world.scene().FindActiveWithTag("Nobody").empty());
  EXPECT_EQ(world.scene().FindActiveByName("Runner"), a);
  EXPECT_EQ(world.scene().FindFirst<Recorder>()->gameObject(), a);
  EXPECT_EQ(world.scene().FindFirst<Recorder>(true)->gameObject(), off);
  EXPECT_EQ(world.scene().FindAll<Recorder>().size(), 2u);
  // Passing true brings back both the Recorder on the inactive object and the disabled one, next
  // to those of `a` and `b`.
  EXPECT_EQ(world.scene().FindAll<Recorder>(true).size(), 4u);

  // No frame is stepped here, so the component has not been freed yet; the search must already
  // pass over one that is due to be destroyed.
  Destroy(a->GetComponent<Recorder>());
  EXPECT_EQ(world.scene().FindFirst<Recorder>()->gameObject(), b);
}

// Placement notices go only to moves that reach a watched object, so that
// animated bones and the rest of a level cost the watching service nothing.
// Each watch is counted up its parent chain; these are the ways the chain
// changes under it.
TEST(PlacementNotices, OnlyMovesAboveAWatchedObjectAreNoted) {
  TestWorld world;
  GameObject* rig = world.Create("Rig");
  GameObject* bone = world.Create("Bone");
  bone->SetParent(rig);
  GameObject* holder = world.Create("Holder");
  GameObject* watched = world.Create("Watched");
  watched->SetParent(holder);
  watched->WatchPlacement();
  std::vector<GameObject*> all = {bone, rig, holder, watched};
  std::vector<ObjectId> noted;
  auto moveAll = [&] {
    GameObject::TakeMovedObjects(noted);
    for (GameObject* go : all) go->Translate({0, 0, 1});
    GameObject::TakeMovedObjects(noted);
    return noted;
  };
  using Ids = std::vector<ObjectId>;
  EXPECT_EQ(moveAll(), (Ids{holder->id(), watched->id()}));

  // Moved under the rig: the rig and its bone now carry it, the holder no longer does.
  watched->SetParent(bone);
  EXPECT_EQ(moveAll(), (Ids{bone->id(), rig->id(), watched->id()}));

  // A second watch on the same object, then one taken back: still watched.
  watched->WatchPlacement();
  watched->UnwatchPlacement();
  EXPECT_EQ(moveAll(), (Ids{bone->id(), rig->id(), watched->id()}));
  watched->UnwatchPlacement();
  EXPECT_EQ(moveAll(), Ids{});

  // A watched object destroyed takes its watch out of its former parents' counts.
  watched->WatchPlacement();
  Destroy(watched);
  world.Step();
  all.pop_back();
  EXPECT_EQ(moveAll(), Ids{});
}

}  // namespace
}  // namespace cd::test
