/*
 * Checks that buttons and toggles call operations bound to them by name, and that a toggle group
 * keeps its toggles in step. Handlers stands in for a game component: its operations append a line
 * of text to the shared list behind Calls(), and the tests compare that list with what they
 * expect. Clicks come from the fixture's pointer or straight from Click(), and binding errors are
 * read from the test world's log. SetUp must empty the list, since it outlives a single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

// A static local, so the Handlers component and the listeners can write to it without holding a
// pointer to the test.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// The kind of component whose public operations scene data binds to controls.
class Handlers : public cd::Component {
  CD_COMPONENT(Handlers)
 public:
  void StartTheGame() { Calls().push_back("StartTheGame"); }
  void OnClick(bool isNext) { Calls().push_back(std::string("OnClick ") + (isNext ? "true" : "false")); }
  void Step(int n) { Calls().push_back("Step " + std::to_string(n)); }
  // std::to_string prints a float with six decimals, so 0.5 is recorded as "Scale 0.500000".
  void Scale(float f) { Calls().push_back("Scale " + std::to_string(f)); }
  void Load(std::string name) { Calls().push_back("Load " + name); }
};

CD_REGISTER_COMPONENT(Handlers)
void Handlers::Describe(cd::TypeBuilder<Handlers>& t) {
  // The strings here are the names a binding refers to. The parameter type of the method decides
  // how the argument text is read: "1" is a number for Step but stays text for Load.
  t.Method("StartTheGame", &Handlers::StartTheGame)
      .Method("OnClick", &Handlers::OnClick)
      .Method("Step", &Handlers::Step)
      .Method("Scale", &Handlers::Scale)
      .Method("Load", &Handlers::Load);
}

class ControlsTest : public cd::test::UiFixture {
 protected:
  // The handlers object stands outside the canvas: a control reaches it through its target
  // reference, not through the hierarchy.
  void SetUp() override {
    Calls().clear();
    handlers = world.Create("GameManager");
    handlers->AddComponent<Handlers>();
  }

  // The button covers x 50 to 150 and y 75 to 125, so a tap at (100, 100) hits it. Its object name
  // contains the method, which the log check for bad bindings relies on.
  cd::Button* MakeButton(const std::string& method, const std::string& argument, const char* type = "Handlers") {
    auto* b = Box(canvas, "Button " + method, {100, 100}, {100, 50})->AddComponent<cd::Button>();
    b->target = cd::Ref<cd::GameObject>(handlers);
    b->component = type;
    b->method = method;
    b->argument = argument;
    return b;
  }

  cd::GameObject* handlers = nullptr;
};

// One binding that works: the method name, the argument as scene text, and the line that Handlers
// should record.
struct BoundCase {
  const char* method;
  const char* argument;
  const char* call;
};

class ButtonBindingTest : public ControlsTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(ButtonBindingTest, AClickCallsTheBoundOperationWithItsArgument) {
  MakeButton(GetParam().method, GetParam().argument);
  Tap({100, 100});
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0], GetParam().call);
}

// The empty argument goes with an operation that takes no parameter; the others cover bool, a
// negative int, float and string.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ButtonBindingTest,
    ::testing::Values(BoundCase{"StartTheGame", "", "StartTheGame"}, BoundCase{"OnClick", "true", "OnClick true"},
                      BoundCase{"OnClick", "false", "OnClick false"}, BoundCase{"Step", "-1", "Step -1"},
                      BoundCase{"Scale", "0.5", "Scale 0.500000"}, BoundCase{"Load", "1", "Load 1"},  // text stays text
                      BoundCase{"Load", "SimpleSceneGD", "Load SimpleSceneGD"}));

// One binding that fails, with the part of the log message that tells its cause. The name becomes
// the test's suffix, so it must be unique and made of letters, digits or underscores.
struct BadBinding {
  const char* name;
  const char* component;
  const char* method;
  const char* argument;
  const char* message;
};

class BadButtonBindingTest : public ControlsTest, public ::testing::WithParamInterface<BadBinding> {};

TEST_P(BadButtonBindingTest, IsReportedInTheLogAndNotThrown) {
  const BadBinding& c = GetParam();
  cd::Button* b = MakeButton(c.method, c.argument, c.component);
  EXPECT_NO_THROW(b->Click());
  Tap({100, 100});
  EXPECT_TRUE(Calls().empty());
  // One report from the direct Click() and one from the tap: a bad binding is reported at each
  // click, not just the first.
  ASSERT_EQ(world.logs().size(), 2u);
  EXPECT_NE(world.logs()[0].find("Button on 'Button " + std::string(c.method) + "': "), std::string::npos)
      << world.logs()[0];
  EXPECT_NE(world.logs()[0].find(c.message), std::string::npos) << world.logs()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, BadButtonBindingTest,
    ::testing::Values(
        BadBinding{"UnknownOperation", "Handlers", "StartGame", "", "Handlers has no public operation 'StartGame'"},
        BadBinding{"UnknownComponent", "Buttons", "StartTheGame", "", "no component type 'Buttons'"},
        BadBinding{"ComponentNotOnTarget", "Button", "Click", "", "object 'GameManager' has no Button"},
        BadBinding{"ArgumentOfTheWrongKind", "Handlers", "Step", "next", "takes a whole number, not 'next'"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ControlsTest, AButtonWithoutItsTargetSaysSo) {
  cd::Button* b = MakeButton("StartTheGame", "");
  // Destroys the target and steps a frame before clicking. The reference was set once, so the
  // message says "is gone"; after reset() it is empty and the message changes to "no target
  // object".
  cd::Destroy(handlers);
  world.Step();
  b->Click();
  EXPECT_TRUE(world.LogContains("the target object of 'StartTheGame' is gone"));
  b->target.reset();
  b->Click();
  EXPECT_TRUE(world.LogContains("no target object for 'StartTheGame'"));
}

TEST_F(ControlsTest, AButtonThatCannotBeUsedIgnoresClicks) {
  MakeButton("StartTheGame", "")->interactable = false;
  Tap({100, 100});
  EXPECT_TRUE(Calls().empty());
}

class ToggleGroupTest : public ControlsTest {
 protected:
  // Builds a 50x50 toggle centred at height 100 with a smaller check mark inside it, and joins it
  // to the group. The listener records the toggle's name with the new value.
  cd::Toggle* MakeToggle(const std::string& name, float x, bool on) {
    cd::GameObject* go = Box(canvas, name, {x, 100}, {50, 50});
    cd::GameObject* check = Box(go, name + " check", {25, 25}, {20, 20});
    auto* t = go->AddComponent<cd::Toggle>();
    t->group = cd::Ref<cd::ToggleGroup>(group);
    t->graphic = cd::Ref<cd::GameObject>(check);
    // Sets the starting state silently and before the listener is added, so Calls() is still empty
    // when a test begins.
    t->SetIsOnWithoutNotify(on);
    t->AddListener([name](bool v) { Calls().push_back(name + (v ? " on" : " off")); });
    // Toggles are enabled when added; the group is set just now.
    group->Register(*t);
    return t;
  }

  // The base SetUp comes first because it creates the handlers object and clears the list. Base
  // starts on and FpsOnly off, a valid state for a group that wants one toggle on.
  void SetUp() override {
    ControlsTest::SetUp();
    group = canvas->AddComponent<cd::ToggleGroup>();
    base = MakeToggle("Base", 100, true);
    fps = MakeToggle("FpsOnly", 200, false);
    world.Step();
  }

  cd::ToggleGroup* group = nullptr;
  cd::Toggle* base = nullptr;
  cd::Toggle* fps = nullptr;
};

TEST_F(ToggleGroupTest, SwitchingOneOnSwitchesTheOthersOffFirst) {
  fps->SetIsOn(true);
  EXPECT_FALSE(base->isOn());
  EXPECT_TRUE(fps->isOn());
  // The old choice is told before the new one, so a listener does not hear of two toggles being on
  // at once.
  std::vector<std::string> expected = {"Base off", "FpsOnly on"};
  EXPECT_EQ(Calls(), expected);
  // The check mark object is active exactly when its toggle is on.
  EXPECT_FALSE(base->graphic->activeSelf());
  EXPECT_TRUE(fps->graphic->activeSelf());

  fps->SetIsOn(true);  // no change: nobody is told
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(ToggleGroupTest, AClickCannotSwitchOffTheChosenToggleUnlessTheGroupAllowsIt) {
  // Base is already on, so this tap asks to switch it off. The group refuses, and since nothing
  // changed no listener is called.
  Tap({100, 100});
  EXPECT_TRUE(base->isOn());
  EXPECT_TRUE(Calls().empty());

  Tap({200, 100});
  EXPECT_TRUE(fps->isOn());
  EXPECT_FALSE(base->isOn());

  group->allowSwitchOff = true;
  // FpsOnly is on from the tap before, so this one switches it off and leaves the group with none
  // on.
  Tap({200, 100});
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleGroupTest, ATogglePassesItsValueToTheBoundOperation) {
  fps->target = cd::Ref<cd::GameObject>(handlers);
  fps->component = "Handlers";
  fps->method = "OnClick";
  fps->SetIsOn(true);
  base->SetIsOn(true);
  // A toggle tells its own listeners first and then its bound operation, which gets the new value
  // as its bool. Switching Base on first runs both steps for FpsOnly going off, and then reports
  // Base.
  std::vector<std::string> expected = {"Base off",    "FpsOnly on",    "OnClick true",
                                       "FpsOnly off", "OnClick false", "Base on"};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(ToggleGroupTest, ARemovedListenerHearsNothing) {
  int heard = 0;
  // The token identifies this one listener; the one added in MakeToggle stays registered.
  int token = fps->AddListener([&](bool) { ++heard; });
  fps->RemoveListener(token);
  fps->SetIsOn(true);
  EXPECT_EQ(heard, 0);
}

}  // namespace
