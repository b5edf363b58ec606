// Scene loading: when a load takes effect, what survives it, and bad names.

#include "platform/core/SceneManager.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/SceneLoader.h"
#include "tests/platform/core/Recorder.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

using Lines = std::vector<std::string>;

// Moves its object to the persistent scene from inside Awake, that is, while the scene is still
// going through its objects to wake them. The test further down uses it to check that the object
// after it still gets its turn.
class KeepsItself : public Component {
  CD_COMPONENT(KeepsItself)
 public:
  void Awake() override { gameObject()->DontDestroyOnLoad(); }
};

CD_REGISTER_COMPONENT(KeepsItself)
void KeepsItself::Describe(TypeBuilder<KeepsItself>&) {}

// Scenes built in code: scene NAME holds one object "NAME.Obj" with a recorder.
class SceneManagerTest : public ::testing::Test {
 protected:
  // Replaces the file loader with one that builds scenes in code, then loads First, so every test
  // begins with FirstObj awake but not yet started. The journal is cleared again at the end to
  // drop the Awake and OnEnable of that load.
  void SetUp() override {
    Journal().clear();
    // Positions are build indices: First is 0, Second 1, Third 2, which makes 3 the first index
    // out of range.
    scenes().SetBuildList({"First", "Second", "Third"});
    scenes().SetLoader([](const std::string& name, int index) {
      auto scene = std::make_unique<Scene>(name, index);
      // Comes before any object is created, so that AddComponent doesn't wake the recorder while
      // the old scene is still active.
      scene->BeginLoading();  // woken by the manager once it is active
      scene->CreateObject(name + "Obj")->AddComponent<Recorder>();
      return scene;
    });
    scenes().LoadNow("First");
    Journal().clear();
  }

  SceneManager& scenes() { return world.engine().scenes(); }
  // Looks the object up in the current scene on every call and gives null if there is none of that
  // name. Don't keep the pointer across a scene change, which destroys the recorder.
  Recorder* RecorderOf(const std::string& object) {
    GameObject* go = world.scene().FindActiveByName(object);
    return go ? go->GetComponent<Recorder>() : nullptr;
  }

  TestWorld world;
};

TEST_F(SceneManagerTest, LoadSceneReplacesTheSceneAtTheEndOfTheFrame) {
  // Gets FirstObj's Start out of the way, so that the journal below opens with its Update.
  world.Step(1);
  Journal().clear();
  RecorderOf("FirstObj")->onUpdate = [](Recorder&) { Scenes::Load("Second"); };
  // The golden list has no FixedUpdate; a step of 1 ms keeps one from falling due.
  world.Step(1, 0.001f);
  EXPECT_EQ(scenes().activeName(), "Second");
  EXPECT_EQ(scenes().active()->buildIndex(), 1);
  world.Step(1, 0.001f);
  // The old scene finishes its frame; the new one wakes at the end of it and starts next frame.
  EXPECT_EQ(Journal(), (Lines{"FirstObj.Update", "FirstObj.LateUpdate", "FirstObj.OnDisable", "FirstObj.OnDestroy",
                              "SecondObj.Awake", "SecondObj.OnEnable", "SecondObj.Start", "SecondObj.Update",
                              "SecondObj.LateUpdate"}));
}

TEST_F(SceneManagerTest, LoadSceneAsyncCompletesInALaterFrame) {
  world.Step(1);
  RecorderOf("FirstObj")->onUpdate = [](Recorder& self) {
    Scenes::LoadAsync(2);
    // Makes the request once; otherwise the Update of the next frame would ask for Third again.
    self.onUpdate = nullptr;
  };
  world.Step(1);
  // The frame that asked has ended and First is still active, unlike with LoadScene, which swaps
  // at the end of that same frame.
  EXPECT_EQ(scenes().activeName(), "First");
  EXPECT_TRUE(scenes().loadPending());
  world.Step(1);
  EXPECT_EQ(scenes().activeName(), "Third");
  EXPECT_FALSE(scenes().loadPending());
}

TEST_F(SceneManagerTest, KeptObjectsSurviveAndEverythingElseGoes) {
  GameObject* kept = world.Create("Kept");
  kept->AddComponent<Recorder>();
  GameObject* keptChild = world.Create("KeptChild");
  keptChild->SetParent(kept, false);
  GameObject* viaChild = world.Create("ViaChild");
  GameObject* viaChildLeaf = world.Create("Leaf");
  viaChildLeaf->SetParent(viaChild, false);
  // A Ref becomes empty when its object is destroyed, so it can be tested after the load, where a
  // raw pointer would dangle.
  Ref<GameObject> plain(world.scene().FindActiveByName("FirstObj"));
  Ref<GameObject> keptRef(kept), keptChildRef(keptChild), viaChildRef(viaChild);

  kept->DontDestroyOnLoad();
  viaChildLeaf->DontDestroyOnLoad();  // keeps its whole root
  scenes().LoadScene("Second");
  world.Step(1);

  EXPECT_EQ(scenes().activeName(), "Second");
  EXPECT_FALSE(plain);
  ASSERT_TRUE(keptRef && keptChildRef && viaChildRef);
  EXPECT_EQ(keptRef->scene(), &scenes().persistent());
  EXPECT_EQ(keptChildRef->scene(), &scenes().persistent());
  EXPECT_EQ(keptChildRef->parent(), kept);
  EXPECT_EQ(viaChildRef->scene(), &scenes().persistent());
  // The prefix covers both OnDisable and OnDestroy: moving to the persistent scene must trigger
  // neither.
  EXPECT_EQ(JournalOf("Kept.OnD"), Lines{});

  // Kept components go on being called in the new scene.
  Journal().clear();
  scenes().LoadScene("Third");
  world.Step(2);
  // One Update in the frame that ends with the swap to Third and one in the frame after it.
  EXPECT_EQ(JournalOf("Kept.Update").size(), 2u);
  EXPECT_TRUE(keptRef);
}

TEST_F(SceneManagerTest, KeepingAnObjectFromItsCallbacksSkipsNoOtherObject) {
  // A game-state object keeps itself alive from Awake, as the boot scene's does.
  SceneLoadResult result = SceneLoader::LoadText(R"(
objects:
  - name: State
    components:
      - type: KeepsItself
  - name: Loader
    components:
      - type: Recorder
)",
                                                 "test.yaml", "Test");
  ASSERT_TRUE(result.scene);
  result.scene->Activate();
  // Loader comes right after State, so it is the one a pass by index would miss once State left
  // the list and Loader moved up from place 1 to 0.
  EXPECT_EQ(JournalOf("Loader."), (Lines{"Loader.Awake", "Loader.OnEnable"}));

  // The same from Update, in the middle of the frame's pass over the scene.
  GameObject* state = world.Create("State");
  auto* stateRecorder = state->AddComponent<Recorder>();
  GameObject* next = world.Create("Next");
  next->AddComponent<Recorder>();
  // Lets both new objects start before the frame under test.
  world.Step(1);
  Journal().clear();
  stateRecorder->onUpdate = [](Recorder& self) {
    self.gameObject()->DontDestroyOnLoad();
    self.onUpdate = nullptr;
  };
  world.Step(1);
  // Once, not twice: State has changed scenes in mid-frame and must not be updated again as part
  // of the persistent scene.
  EXPECT_EQ(JournalOf("State.Update").size(), 1u);
  EXPECT_EQ(JournalOf("Next.Update").size(), 1u);
  EXPECT_EQ(JournalOf("Next.LateUpdate").size(), 1u);
  EXPECT_EQ(state->scene(), &scenes().persistent());
  EXPECT_EQ(next->scene(), &world.scene());
}

TEST_F(SceneManagerTest, UnknownScenesRaiseSceneNotFound) {
  EXPECT_THROW(scenes().LoadScene("Nowhere"), SceneNotFoundError);
  EXPECT_THROW(scenes().LoadScene(3), SceneNotFoundError);
  EXPECT_THROW(scenes().LoadScene(-1), SceneNotFoundError);
  EXPECT_THROW(scenes().LoadSceneAsync(99), SceneNotFoundError);
  EXPECT_THROW(scenes().LoadNow("../First"), SceneNotFoundError);
  // A refused request leaves nothing behind to take effect at the end of a later frame.
  EXPECT_FALSE(scenes().loadPending());

  // From a callback: logged against the component, and the game goes on.
  world.Step(1);
  RecorderOf("FirstObj")->onUpdate = [](Recorder&) { Scenes::Load("Nowhere"); };
  world.Step(2);
  EXPECT_TRUE(world.LogContains("FirstObj/Recorder.Update: scene 'Nowhere' is not in the build list"));
  EXPECT_EQ(scenes().activeName(), "First");
  // One for the frame before the bad call and two for the frames in which Update threw, so the
  // error costs the component only the rest of that Update.
  EXPECT_EQ(JournalOf("FirstObj.LateUpdate").size(), 3u);
}

TEST_F(SceneManagerTest, TheLastRequestOfAFrameWins) {
  scenes().LoadScene("Third");
  scenes().LoadScene("Second");
  world.Step(1);
  EXPECT_EQ(scenes().activeName(), "Second");
  // Further frames show that the request for Third was dropped and not queued behind Second.
  world.Step(2);
  EXPECT_EQ(scenes().activeName(), "Second");
}

}  // namespace
}  // namespace cd::test
