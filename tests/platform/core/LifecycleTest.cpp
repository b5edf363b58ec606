// Callback order within a frame, Start, enable and disable, deferred destroy,
// errors inside callbacks, and spawning copies.

#include "platform/core/Lifecycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "platform/core/Errors.h"
#include "platform/core/Time.h"
#include "tests/platform/core/Recorder.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

using Lines = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }

  // The journal of one object, keeping only the named callbacks.
  static Lines Calls(const std::string& object, const std::set<std::string>& callbacks) {
    Lines out;
    for (const auto& line : JournalOf(object + ".")) {
      if (callbacks.count(line.substr(object.size() + 1))) out.push_back(line);
    }
    return out;
  }

  GameObject* WithRecorder(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = world.Create(name);
    if (parent) go->SetParent(parent, false);
    go->AddComponent<Recorder>();
    return go;
  }

  TestWorld world;
};

TEST_F(LifecycleTest, FrameRunsCallbacksInTheEngineOrder) {
  world.LoadYaml(R"(
objects:
  - name: A
    components:
      - type: Recorder
        routineFromStart: true
  - name: B
    components:
      - type: Recorder
)");
  GameObject* a = world.scene().FindActiveByName("A");
  Recorder* b = world.scene().FindActiveByName("B")->GetComponent<Recorder>();
  ASSERT_TRUE(a && b);
  // A fixed step of 0.02 s per frame: exactly one FixedUpdate each frame.
  world.Step(2, 0.02f);
  b->onUpdate = [a](Recorder&) { Destroy(a); };
  world.Step(1, 0.02f);

  const Lines golden = {
      // Loading wakes the file's objects in order.
      "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",
      // Frame 1: starts (A's routine runs to its first wait at once), fixed step, update, late update.
      "A.Start", "A.RoutineStarted", "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
      "A.LateUpdate", "B.LateUpdate",
      // Frame 2: the routine resumes after Update and again at the end of the frame.
      "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.RoutineNextFrame", "A.LateUpdate", "B.LateUpdate",
      "A.RoutineEndOfFrame",
      // Frame 3: B destroys A in its Update; A gets no LateUpdate and goes at the end of the frame.
      "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "B.LateUpdate", "A.OnDisable", "A.OnDestroy"};
  EXPECT_EQ(Journal(), golden);
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateAfterTheFirstEnable) {
  GameObject* go = WithRecorder("R");
  auto* r = go->GetComponent<Recorder>();
  r->setEnabled(false);
  world.Step(3);
  EXPECT_EQ(Calls("R", {"Start", "Update"}), Lines{});

  r->setEnabled(true);
  world.Step(2);
  r->setEnabled(false);
  r->setEnabled(true);
  world.Step(1);
  EXPECT_EQ(Calls("R", {"Start", "Update"}), (Lines{"R.Start", "R.Update", "R.Update", "R.Update"}));
  EXPECT_TRUE(r->started());
}

TEST_F(LifecycleTest, ComponentEnabledDuringAFrameStartsInTheNextFrame) {
  GameObject* spawner = WithRecorder("Spawner");
  world.Step(1);
  spawner->GetComponent<Recorder>()->onUpdate = [this](Recorder& self) {
    if (!world.scene().FindActiveByName("Late")) WithRecorder("Late");
    self.onUpdate = nullptr;
  };
  world.Step(1);
  EXPECT_EQ(Calls("Late", {"Awake", "OnEnable", "Start", "Update"}), (Lines{"Late.Awake", "Late.OnEnable"}));
  world.Step(1);
  EXPECT_EQ(Calls("Late", {"Awake", "OnEnable", "Start", "Update"}),
            (Lines{"Late.Awake", "Late.OnEnable", "Late.Start", "Late.Update"}));
}

TEST_F(LifecycleTest, AwakeRunsOnceWhenTheObjectIsFirstActive) {
  GameObject* go = world.Create("R");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  EXPECT_EQ(JournalOf("R."), Lines{});  // nothing wakes on an inactive object

  go->SetActive(true);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(JournalOf("R."), (Lines{"R.Awake", "R.OnEnable", "R.OnDisable", "R.OnEnable"}));
}

TEST_F(LifecycleTest, ADisabledComponentWakesButIsNotEnabled) {
  GameObject* go = world.Create("R");
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  r->setEnabled(false);
  go->SetActive(true);
  world.Step(2);
  EXPECT_EQ(JournalOf("R."), Lines{"R.Awake"});
  EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(LifecycleTest, ParentActivityDisablesAndReenablesTheSubtree) {
  GameObject* parent = WithRecorder("P");
  GameObject* child = WithRecorder("C", parent);
  GameObject* grandchild = WithRecorder("G", child);
  Journal().clear();

  parent->SetActive(false);
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_TRUE(grandchild->activeSelf());
  EXPECT_EQ(Journal(), (Lines{"P.OnDisable", "C.OnDisable", "G.OnDisable"}));

  // Switching a component on an inactive object changes the flag only.
  auto* c = child->GetComponent<Recorder>();
  c->setEnabled(false);
  c->setEnabled(true);
  c->setEnabled(false);
  EXPECT_EQ(Journal().size(), 3u);

  Journal().clear();
  parent->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"P.OnEnable", "G.OnEnable"}));  // C stays disabled
  c->setEnabled(true);
  EXPECT_EQ(Journal().back(), "C.OnEnable");

  // A child switched off by itself stays off when the parent comes back.
  Journal().clear();
  child->SetActive(false);
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(Journal(), (Lines{"C.OnDisable", "G.OnDisable", "P.OnDisable", "P.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject* parent = WithRecorder("P");
  GameObject* child = WithRecorder("C", parent);
  Ref<GameObject> parentRef(parent);
  Ref<GameObject> childRef(child);
  Ref<Recorder> childRecorder(child->GetComponent<Recorder>());
  std::size_t liveBefore = Object::LiveCount();

  Destroy(parent);
  Destroy(parent);  // twice is harmless
  ASSERT_TRUE(parentRef);
  EXPECT_EQ(parentRef->name(), "P");
  EXPECT_TRUE(parentRef->destroyRequested());
  EXPECT_TRUE(childRecorder);

  Journal().clear();
  world.Step(1);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(childRecorder);
  EXPECT_EQ(parentRef.get(), nullptr);
  EXPECT_THROW((void)parentRef->name(), MissingReferenceError);
  EXPECT_THROW((void)childRecorder->speed, MissingReferenceError);
  EXPECT_EQ(Object::LiveCount(), liveBefore - 4);  // two objects and their components
  // Every OnDisable of the subtree comes before any OnDestroy.
  EXPECT_EQ(Journal(), (Lines{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
  EXPECT_TRUE(world.scene().objects().empty());
}

TEST_F(LifecycleTest, DestroyingNestedObjectsInOneFrameFreesEachOnce) {
  // Grandparent and grandchild both asked to go, with a live object between them.
  GameObject* top = WithRecorder("Top");
  GameObject* middle = WithRecorder("Middle", top);
  GameObject* bottom = WithRecorder("Bottom", middle);
  Destroy(bottom);
  Destroy(top);
  world.Step(1);
  EXPECT_TRUE(world.scene().objects().empty());
  EXPECT_EQ(JournalOf("Bottom.OnDestroy").size(), 1u);
  EXPECT_EQ(JournalOf("Middle.OnDestroy").size(), 1u);
}

TEST_F(LifecycleTest, DestroyKeepsTheUpdateOrderOfTheRest) {
  GameObject* a = WithRecorder("A");
  GameObject* b = WithRecorder("B");
  WithRecorder("B1", b);
  GameObject* c = WithRecorder("C");
  GameObject* d = WithRecorder("D");
  c->SetParent(d, false);  // a child created before its parent
  WithRecorder("E");
  Destroy(b);
  Destroy(d);
  world.Step(1);
  std::vector<std::string> names;
  for (const auto& go : world.scene().objects()) names.push_back(go->name());
  EXPECT_EQ(names, (Lines{"A", "E"}));
  EXPECT_EQ(world.scene().objects().front().get(), a);
  Journal().clear();
  world.Step(1);
  Lines updates;
  for (const auto& line : Journal()) {
    if (line.ends_with(".Update")) updates.push_back(line);
  }
  EXPECT_EQ(updates, (Lines{"A.Update", "E.Update"}));
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
  GameObject* go = WithRecorder("R");
  Ref<Recorder> r(go->GetComponent<Recorder>());
  Destroy(r.get());
  EXPECT_TRUE(r);  // still there until the end of the frame
  world.Step(1);
  EXPECT_FALSE(r);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(go->components().empty());
  EXPECT_EQ(JournalOf("R.On"), (Lines{"R.OnEnable", "R.OnDisable", "R.OnDestroy"}));
}

TEST_F(LifecycleTest, AnErrorInACallbackIsLoggedAndTheLoopGoesOn) {
  world.LoadYaml(R"(
objects:
  - name: Faulty
    components:
      - type: Thrower
        failIn: Awake,Update
      - type: Recorder
  - name: Next
    components:
      - type: Recorder
)");
  auto* next = world.scene().FindActiveByName("Next")->GetComponent<Recorder>();
  next->onUpdate = [](Recorder& self) { (void)self.target->name(); };  // an empty reference
  world.Step(1);

  EXPECT_TRUE(world.LogContains("Faulty/Thrower.Awake: boom in Awake"));
  EXPECT_TRUE(world.LogContains("Faulty/Thrower.Update: boom in Update"));
  EXPECT_TRUE(world.LogContains("Next/Recorder.Update: "));
  auto types = world.logTypes();
  EXPECT_EQ(std::count(types.begin(), types.end(), LogType::Exception), 3);
  // The callbacks after each failure still ran.
  EXPECT_EQ(Calls("Faulty", {"Awake", "Update", "LateUpdate"}),
            (Lines{"Faulty.Awake", "Faulty.Update", "Faulty.LateUpdate"}));
  EXPECT_EQ(Calls("Next", {"Update", "LateUpdate"}), (Lines{"Next.Update", "Next.LateUpdate"}));
  // The failure repeats every frame without piling up anything else.
  world.ClearLog();
  world.Step(1);
  EXPECT_EQ(world.logs().size(), 2u);
}

TEST_F(LifecycleTest, InstantiateCopiesTheSubtreeAndRemapsInnerReferences) {
  GameObject* outside = world.Create("Outside");
  GameObject* original = world.Create("Runner");
  original->setTag("Player");
  GameObject* model = world.Create("Model");
  model->SetParent(original, false);
  model->setLocalPosition({0, 1, 0});
  auto* top = original->AddComponent<Recorder>();
  auto* inner = model->AddComponent<Recorder>();
  top->speed = 3;
  top->target = Ref<GameObject>(model);
  top->peer = Ref<Recorder>(inner);
  inner->target = Ref<GameObject>(outside);
  inner->peer = Ref<Recorder>(top);
  Journal().clear();

  GameObject* copy = Instantiate(*original, {5, 0, 0}, Quaternion::Euler(0, 90, 0));
  ASSERT_NE(copy, original);
  EXPECT_EQ(copy->name(), "Runner");
  EXPECT_EQ(copy->tag(), "Player");
  ASSERT_EQ(copy->childCount(), 1);
  GameObject* copyModel = copy->child(0);
  EXPECT_EQ(copyModel->name(), "Model");
  EXPECT_EQ(copyModel->localPosition(), Vector3(0, 1, 0));
  EXPECT_NEAR(copy->position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(copy->eulerAngles().y, 90.0f, 1e-3f);

  auto* copyTop = copy->GetComponent<Recorder>();
  auto* copyInner = copyModel->GetComponent<Recorder>();
  ASSERT_TRUE(copyTop && copyInner);
  EXPECT_EQ(copyTop->speed, 3.0f);
  EXPECT_EQ(copyTop->target.get(), copyModel);  // inside the copy: remapped
  EXPECT_EQ(copyTop->peer.get(), copyInner);
  EXPECT_EQ(copyInner->peer.get(), copyTop);
  EXPECT_EQ(copyInner->target.get(), outside);  // outside the copy: kept
  EXPECT_EQ(top->target.get(), model);          // the original is untouched
  // The copy wakes at once, every field in place.
  EXPECT_EQ(Journal(), (Lines{"Runner.Awake", "Runner.OnEnable", "Model.Awake", "Model.OnEnable"}));
}

TEST_F(LifecycleTest, InstantiateKeepsActivityAndParent) {
  GameObject* original = WithRecorder("Hidden");
  original->SetActive(false);
  GameObject* holder = world.Create("Holder", {0, 10, 0});
  Journal().clear();

  GameObject* copy = Instantiate(*original, {1, 0, 0}, Quaternion::identity(), holder);
  EXPECT_EQ(copy->parent(), holder);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_EQ(Journal(), Lines{});  // an inactive copy does not wake
  EXPECT_NEAR(copy->position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(copy->position().y, 0.0f, 1e-5f);  // world placement
  copy->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"Hidden.Awake", "Hidden.OnEnable"}));
}

// The frame loop calls only the per-frame callbacks a class overrides, itself or
// through a base of its own.
class LateOnly : public Component {
  CD_COMPONENT(LateOnly)
 public:
  void LateUpdate() override {}
};
class LateChild : public LateOnly {
  CD_COMPONENT(LateChild)
 public:
  void Start() override {}
};
CD_REGISTER_COMPONENT(LateOnly)
CD_REGISTER_COMPONENT(LateChild)
void LateOnly::Describe(TypeBuilder<LateOnly>&) {}
void LateChild::Describe(TypeBuilder<LateChild>&) {}

// The loop passes over objects none of whose components has the callback it
// runs: an object that gains one later, or a copy, must still be called.
TEST_F(LifecycleTest, ObjectsThatGainPerFrameCallbacksLaterAreCalled) {
  GameObject* plain = world.Create("Plain");
  plain->AddComponent<LateChild>();
  GameObject* late = world.Create("Late");
  world.Step(2, 0.02f);
  plain->AddComponent<Recorder>();
  late->AddComponent<Recorder>();
  GameObject* copy = Instantiate(*plain);
  copy->setName("Copy");
  world.Step(2, 0.02f);
  const std::set<std::string> perFrame = {"FixedUpdate", "Update", "LateUpdate"};
  const Lines twice = {"FixedUpdate", "Update", "LateUpdate", "FixedUpdate", "Update", "LateUpdate"};
  for (const char* name : {"Plain", "Late", "Copy"}) {
    Lines expected;
    for (const std::string& call : twice) expected.push_back(std::string(name) + "." + call);
    EXPECT_EQ(Calls(name, perFrame), expected) << name;
  }
}

// What a callback changes reaches the rest of the same pass: the loop walks
// lists it keeps between frames, and must call exactly what a walk over the
// scene's objects as they are now would call.
TEST(FrameLoopTest, ChangesMadeInAnUpdateReachTheRestOfThatPass) {
  struct Case {
    const char* name;
    std::function<void(GameObject& a, GameObject& b, GameObject& c)> change;
    Lines updates;  // of the frame the change is made in
    bool bDisabledBefore = false;
  } cases[] = {
      {"disable a later component",
       [](GameObject&, GameObject& b, GameObject&) { b.GetComponent<Recorder>()->setEnabled(false); },
       {"A.Update", "A.Update", "C.Update"}},
      {"enable a started component again",
       [](GameObject&, GameObject& b, GameObject&) { b.GetComponent<Recorder>()->setEnabled(true); },
       {"A.Update", "A.Update", "B.Update", "C.Update"},
       true},
      {"disable itself and enable itself again",
       [](GameObject& a, GameObject&, GameObject&) {
         a.GetComponent<Recorder>()->setEnabled(false);
         a.GetComponent<Recorder>()->setEnabled(true);
       },
       {"A.Update", "A.Update", "B.Update", "C.Update"}},
      {"destroy a later component",
       [](GameObject&, GameObject&, GameObject& c) { Destroy(c.GetComponent<Recorder>()); },
       {"A.Update", "A.Update", "B.Update"}},
      {"destroy the next component of its own object",
       [](GameObject& a, GameObject&, GameObject&) { Destroy(a.components()[2].get()); },
       {"A.Update", "B.Update", "C.Update"}},
      {"deactivate a later object",
       [](GameObject&, GameObject& b, GameObject&) { b.SetActive(false); },
       {"A.Update", "A.Update", "C.Update"}},
      {"deactivate its own object",
       [](GameObject& a, GameObject&, GameObject&) { a.SetActive(false); },
       {"A.Update", "B.Update", "C.Update"}},
      {"add a component to its own object",
       [](GameObject& a, GameObject&, GameObject&) { a.AddComponent<Recorder>(); },
       {"A.Update", "A.Update", "B.Update", "C.Update"}},
      {"add a component to a later object",
       [](GameObject&, GameObject& b, GameObject&) { b.AddComponent<Recorder>(); },
       {"A.Update", "A.Update", "B.Update", "C.Update"}},
      {"create an object",
       [](GameObject& a, GameObject&, GameObject&) { a.scene()->CreateObject("D")->AddComponent<Recorder>(); },
       {"A.Update", "A.Update", "B.Update", "C.Update"}},
      {"keep a later object across loads",
       [](GameObject&, GameObject& b, GameObject&) { b.DontDestroyOnLoad(); },
       {"A.Update", "A.Update", "C.Update"}},
      {"keep its own object across loads",
       [](GameObject& a, GameObject&, GameObject&) { a.DontDestroyOnLoad(); },
       {"A.Update", "A.Update", "B.Update", "C.Update"}},
  };
  for (const Case& test : cases) {
    TestWorld w;
    GameObject* a = w.Create("A");
    a->AddComponent<Recorder>();
    a->AddComponent<LateOnly>();
    a->AddComponent<Recorder>();
    GameObject* b = w.Create("B");
    Recorder* b1 = b->AddComponent<Recorder>();
    GameObject* c = w.Create("C");
    c->AddComponent<Recorder>();
    w.Step(1);
    if (test.bDisabledBefore) b1->setEnabled(false);
    bool changed = false;
    a->GetComponent<Recorder>()->onUpdate = [&](Recorder&) {
      if (!std::exchange(changed, true)) test.change(*a, *b, *c);
    };
    Journal().clear();
    w.Step(1);
    ASSERT_TRUE(changed) << test.name;
    Lines updates;
    for (const auto& line : Journal()) {
      if (line.ends_with(".Update")) updates.push_back(line);
    }
    EXPECT_EQ(updates, test.updates) << test.name;
  }
}

// Disabled components leave the frame's lists and come back when enabled:
// whatever order they are enabled in, and from inside a pass, they run in the
// order of the scene's objects again, and a pass calls what it has not passed.
TEST_F(LifecycleTest, ReenabledComponentsRunInSceneOrderAgain) {
  std::vector<Recorder*> recorders;
  for (const char* name : {"O0", "O1", "O2", "O3", "O4", "O5"})
    recorders.push_back(WithRecorder(name)->GetComponent<Recorder>());
  auto updatesOfOneFrame = [&] {
    Journal().clear();
    world.Step(1);
    Lines updates;
    for (const auto& line : Journal()) {
      if (line.ends_with(".Update")) updates.push_back(line.substr(0, 2));
    }
    return updates;
  };
  updatesOfOneFrame();
  for (int i : {4, 1, 0, 3}) recorders[static_cast<std::size_t>(i)]->setEnabled(false);
  EXPECT_EQ(updatesOfOneFrame(), (Lines{"O2", "O5"}));
  for (int i : {3, 0, 4}) recorders[static_cast<std::size_t>(i)]->setEnabled(true);
  EXPECT_EQ(updatesOfOneFrame(), (Lines{"O0", "O2", "O3", "O4", "O5"}));

  // From O3's Update: O1 (passed already) waits for the next frame, O4 is
  // disabled and enabled again and still runs once, O5 leaves the pass.
  recorders[3]->onUpdate = [&](Recorder&) {
    recorders[1]->setEnabled(true);
    recorders[4]->setEnabled(false);
    recorders[4]->setEnabled(true);
    recorders[5]->setEnabled(false);
    recorders[3]->onUpdate = nullptr;
  };
  EXPECT_EQ(updatesOfOneFrame(), (Lines{"O0", "O2", "O3", "O4"}));
  recorders[5]->setEnabled(true);
  EXPECT_EQ(updatesOfOneFrame(), (Lines{"O0", "O1", "O2", "O3", "O4", "O5"}));

  // Objects switched off leave the lists too, and come back in their place.
  GameObject* o4 = recorders[4]->gameObject();
  recorders[2]->gameObject()->SetActive(false);
  o4->SetActive(false);
  EXPECT_EQ(updatesOfOneFrame(), (Lines{"O0", "O1", "O3", "O5"}));
  recorders[1]->onUpdate = [&](Recorder&) {
    o4->SetActive(true);
    recorders[2]->gameObject()->SetActive(true);
    recorders[1]->onUpdate = nullptr;
  };
  EXPECT_EQ(updatesOfOneFrame(), (Lines{"O0", "O1", "O2", "O3", "O4", "O5"}));
}

TEST(ComponentTypeTest, KnowsWhichPerFrameCallbacksAClassOverrides) {
  struct Case {
    const ComponentType& type;
    bool fixed, update, late;
  } cases[] = {{Recorder::StaticType(), true, true, true},
               {LateOnly::StaticType(), false, false, true},
               {LateChild::StaticType(), false, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.type.hasFixedUpdate(), c.fixed) << c.type.name();
    EXPECT_EQ(c.type.hasUpdate(), c.update) << c.type.name();
    EXPECT_EQ(c.type.hasLateUpdate(), c.late) << c.type.name();
  }
}

}  // namespace
}  // namespace cd::test
