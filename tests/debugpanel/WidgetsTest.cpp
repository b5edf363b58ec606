// The debug panel's frame: developer mode and what it shows, the floating
// widget's place and tap, the toggles that switch widget kinds, the HUD's entry
// button and safe-area fitting.

#include <gtest/gtest.h>

#include <vector>

#include "debugpanel/DebugPanelButton.h"
#include "debugpanel/DeveloperMode.h"
#include "debugpanel/DeveloperTools.h"
#include "debugpanel/EnableDebugPanelWidget.h"
#include "debugpanel/PanelWidget.h"
#include "debugpanel/SafeArea.h"
#include "debugpanel/SelectWidgetByToggleGroup.h"
#include "platform/console/Console.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Screen.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "tests/debugpanel/DebugPanelWorld.h"

namespace {

using cd::GameObject;
using cd::Vector2;
using DebugPanel::WidgetType;

class DeveloperToolsTest : public cd::test::DebugPanelWorld {
 protected:
  // Two developer objects, authored switched off as the level scenes have them.
  DebugPanel::DeveloperTools* MakeTools() {
    for (const char* name : {"LevelJumps", "DebugWidget"}) {
      GameObject* go = world.Create(name);
      go->SetActive(false);
      // The list only grows, so a test that calls MakeTools more than once has to clear it first.
      shown.push_back(go);
    }
    auto* tools = world.Create("Buttons")->AddComponent<DebugPanel::DeveloperTools>();
    for (GameObject* go : shown) tools->objects.push_back(cd::Ref<GameObject>(go));
    return tools;
  }
  bool Shown() const {
    bool all = true, none = true;
    // An active object rules out none and an inactive one rules out all. With one of each both end
    // up false, and the expectation fails; with an empty list both stay true and the result is
    // true.
    for (GameObject* go : shown) (go->activeSelf() ? none : all) = false;
    EXPECT_TRUE(all || none) << "the developer objects go together";
    return all;
  }
  std::vector<GameObject*> shown;
};

TEST_F(DeveloperToolsTest, APlayersRunShowsNoneTheToggleAndTheConsoleBringThemOut) {
  for (bool console : {false, true}) {
    SCOPED_TRACE(console ? "through the console" : "through the HUD toggle");
    // The mode is static, so each round sets its own starting point instead of inheriting the last
    // one's.
    DeveloperMode::Set(false);
    shown.clear();
    auto* tools = MakeTools();
    world.Step(2);
    EXPECT_FALSE(Shown());
    if (console) {
      cd::Console::Open(cd::ConsoleTab::Log, true);  // no entry code set: it opens at once
    } else {
      tools->Toggle();
    }
    world.Step();
    EXPECT_TRUE(DeveloperMode::On());
    EXPECT_TRUE(Shown());
    // Closing the console leaves developer mode on. That is why the toggle below puts the objects
    // away; had the mode ended with the console, it would bring them out.
    cd::Console::Close();
    tools->Toggle();
    world.Step();
    EXPECT_FALSE(Shown()) << "the toggle puts them away again";
    // Without this the first round's tools would still be there in the second and react to the
    // same mode.
    cd::Destroy(tools->gameObject());
  }
}

TEST_F(DeveloperToolsTest, ALockedConsoleLeavesThemAwayAndTheCodeBringsThemOut) {
  DeveloperMode::Set(false);
  cd::Console::SetEntryCode("4711");
  MakeTools();
  world.Step();
  cd::Console::Open(cd::ConsoleTab::Log, true);
  // Opening is not enough while a code is set: the console is up but locked, and two frames pass
  // without the objects appearing.
  world.Step(2);
  EXPECT_TRUE(cd::Console::IsLocked());
  EXPECT_FALSE(Shown());
  // The right code alone switches developer mode on; the console is not opened a second time.
  ASSERT_TRUE(cd::Console::SubmitEntryCode("4711"));
  world.Step();
  EXPECT_TRUE(Shown());
  cd::Console::Close();
  // The code is set through a static call and is no part of the fixture's world, so the test takes
  // it back itself.
  cd::Console::SetEntryCode("");
}

TEST_F(DeveloperToolsTest, DeveloperModeOnAtStartShowsThemFromTheFirstFrame) {
  // The mode is set before the tools exist, so no change of mode follows that could bring the
  // objects out; the tools have to read it when they start.
  DeveloperMode::Set(true);
  MakeTools();
  world.Step();
  EXPECT_TRUE(Shown());
}

class PanelWidgetTest : public cd::test::DebugPanelWorld {
 protected:
  // A widget whose panel rectangle is anchored at the canvas's bottom-left,
  // so its anchored position is its pivot's place on the screen.
  // `in`: another scene (the templates') instead of the canvas.
  DebugPanel::PanelWidget* MakeWidget(WidgetType type = WidgetType::Base, cd::Scene* in = nullptr) {
    cd::Scene& scene = in ? *in : world.scene();
    GameObject* root = scene.CreateObject("Widget");
    if (!in) root->SetParent(canvas, false);
    // The widget reads the store and its fields when it is enabled. It is handed out inactive so
    // that a test can fill the store or change a field first, and then activate it.
    root->SetActive(false);
    GameObject* panel = Rectangle(scene, root, "Panel", {200, 120});
    Rectangle(scene, root, "Readout", {50, 20});
    auto* widget = root->AddComponent<DebugPanel::PanelWidget>();
    widget->_widgetType = type;
    widget->_panel = cd::Ref<cd::RectTransform>(panel->GetComponent<cd::RectTransform>());
    // Only x and y matter for the place: the tests expect {150, 90}, and the 7 turns up nowhere.
    widget->_defaultPosition = {150, 90, 7};
    // The panel is moved behind the readout in sibling order, to index 1, so that a test can see
    // the widget bring it back to 0.
    panel->SetSiblingIndex(1);
    return widget;
  }
  static GameObject* Rectangle(cd::Scene& scene, GameObject* parent, const char* name, Vector2 size) {
    GameObject* go = scene.CreateObject(name);
    go->SetParent(parent, false);
    auto* rt = go->AddComponent<cd::RectTransform>();
    // With both anchors at one point, sizeDelta is the size itself, and a change of screen size
    // does not stretch the rectangle.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = size;
    go->AddComponent<cd::Image>();
    return go;
  }
  static Vector2 Placed(const DebugPanel::PanelWidget& w) { return w._panel->anchoredPosition; }
};

// A missing coordinate reads as 0, not as the default. In the second case y 0 would put half of
// the 120 high panel below the screen, so it is raised to 60.
TEST_F(PanelWidgetTest, IsPlacedFromTheStoreOrAtItsDefault) {
  struct Case {
    const char* what;
    bool storeX, storeY;
    Vector2 expected;
  } cases[] = {
      {"nothing stored", false, false, {150, 90}},
      {"x stored without y: y 0, half off the screen, comes up", true, false, {400, 60}},
      {"both stored", true, true, {400, 300}},
  };
  for (const Case& c : cases) {
    // The cases share one store, and a key left by one would change the place the next one reads.
    cd::Settings::DeleteAll();
    if (c.storeX) cd::Settings::SetFloat("DebugWidgetPositionX", 400);
    if (c.storeY) cd::Settings::SetFloat("DebugWidgetPositionY", 300);
    auto* widget = MakeWidget();
    widget->gameObject()->SetActive(true);
    EXPECT_EQ(Placed(*widget), c.expected) << c.what;
    EXPECT_EQ(widget->_panel->gameObject()->siblingIndex(), 0) << "the panel goes behind the widget's controls";
  }
}

TEST_F(PanelWidgetTest, ADragMovesItAndTheDroppedPlaceOutlivesARestart) {
  auto* widget = MakeWidget();
  widget->gameObject()->SetActive(true);
  // The press lands on the panel's pivot, so pointer and panel places are the same numbers from
  // here on.
  Press({150, 90});
  MoveTo({300, 200});
  MoveTo({500, 260});
  EXPECT_EQ(widget->_panel->screenPosition(), Vector2(500, 260));
  Release({500, 260});
  EXPECT_FALSE(cd::Console::IsOpen()) << "a drag never opens the console";
  EXPECT_FLOAT_EQ(cd::Settings::GetFloat("DebugWidgetPositionX"), 500);
  EXPECT_FLOAT_EQ(cd::Settings::GetFloat("DebugWidgetPositionY"), 260);

  // Reading the file again proves that the drop was saved; the values in memory would satisfy the
  // new widget either way.
  Restart();
  auto* next = MakeWidget();
  next->gameObject()->SetActive(true);
  EXPECT_EQ(Placed(*next), Vector2(500, 260));
}

TEST_F(PanelWidgetTest, ASteeringDragThatStartsOnTheRoadPassesOverItAndLeavesItWhereItIs) {
  auto* widget = MakeWidget();
  widget->gameObject()->SetActive(true);
  Press({640, 400});
  // The panel covers x 50 to 250 and y 30 to 150, so the second and third points lie on it. The
  // press at {640, 400} did not, and where the press lands decides whether the widget is dragged.
  for (Vector2 at : {Vector2(400, 300), Vector2(150, 90), Vector2(120, 80), Vector2(300, 200)}) MoveTo(at);
  Release({300, 200});
  EXPECT_EQ(Placed(*widget), Vector2(150, 90));
  EXPECT_FALSE(cd::Settings::HasKey("DebugWidgetPositionX")) << "nothing dropped, nothing stored";
  EXPECT_FALSE(cd::Console::IsOpen());
}

TEST_F(PanelWidgetTest, IsKeptWholeOnTheScreenWhenLoadedDraggedAndWhenTheScreenShrinks) {
  cd::Settings::SetFloat("DebugWidgetPositionX", 5000);  // dropped in a far bigger window
  cd::Settings::SetFloat("DebugWidgetPositionY", -300);
  auto* widget = MakeWidget();
  widget->gameObject()->SetActive(true);
  // Half the panel is 100 x 60, so the pivot may lie between 100 and 1180 in x and between 60 and
  // 660 in y. 5000 and -300 are brought to the nearest ends.
  EXPECT_EQ(Placed(*widget), Vector2(1180, 60)) << "the panel is 200 x 120, its pivot in the middle";

  Press({1180, 60});
  MoveTo({1200, 80});
  MoveTo({1400, 900});
  Release({1400, 900});
  EXPECT_EQ(Placed(*widget), Vector2(1180, 660));
  EXPECT_FLOAT_EQ(cd::Settings::GetFloat("DebugWidgetPositionY"), 660) << "the place kept is the one shown";

  cd::Screen::SetSize(800, 480);
  world.Step();
  // The limits follow the new size at the next frame: 800 - 100 = 700 and 480 - 60 = 420.
  EXPECT_EQ(Placed(*widget), Vector2(700, 420));
  // The screen is static state, so its size is put back for whatever runs next.
  cd::Screen::SetSize(1280, 720);
}

TEST_F(PanelWidgetTest, ATapOpensTheConsoleAtItsTab) {
  struct Case {
    bool setTab;
    cd::ConsoleTab tab;
  } cases[] = {{false, cd::ConsoleTab::GameEvents}, {true, cd::ConsoleTab::Performance}};
  // Pins the enumerator's number: a tab inserted ahead of it would shift it.
  EXPECT_EQ(static_cast<int>(cd::ConsoleTab::GameEvents), 7);
  for (const Case& c : cases) {
    auto* widget = MakeWidget();
    if (c.setTab) widget->_tab = c.tab;
    widget->gameObject()->SetActive(true);
    Tap({150, 90});
    EXPECT_TRUE(cd::Console::IsOpen());
    EXPECT_EQ(cd::Console::tab(), c.tab);
    // Both are cleared away for the next case. An open console would make its check pass without a
    // tap, and a widget left active at the same place could take the tap instead.
    cd::Console::Close();
    widget->gameObject()->SetActive(false);
  }
}

// The Base and FpsOnly toggles of one group, each with the component that
// shows its kind of widget from a template kept inactive.
class ToggleWidgetsTest : public PanelWidgetTest {
 protected:
  // The order matters. The group has to exist before the toggles join it, and a placed widget has
  // to be active before the toggles are enabled, since that is when it is adopted. The selector
  // gets its toggles before the first step, in which it matches them to the widget on screen.
  void Build(bool baseInScene) {
    group = canvas->AddComponent<cd::ToggleGroup>();
    if (baseInScene) {
      placed = MakeWidget(WidgetType::Base);
      placed->gameObject()->SetActive(true);
    }
    base = MakeToggle("BaseToggle", WidgetType::Base);
    fps = MakeToggle("FpsToggle", WidgetType::FpsOnly);
    selector = world.Create("Selector")->AddComponent<DebugPanel::SelectWidgetByToggleGroup>();
    selector->_toggles = {cd::Ref<cd::Toggle>(base.toggle), cd::Ref<cd::Toggle>(fps.toggle)};
  }

  struct Kind {
    cd::Toggle* toggle = nullptr;
    DebugPanel::EnableDebugPanelWidget* shows = nullptr;
  };
  Kind MakeToggle(const char* name, WidgetType type) {
    // Both toggles lie at the same place, which does no harm as these tests flip them by calls and
    // not by taps.
    GameObject* go = Box(canvas, name, {40, 40}, {40, 40});
    go->SetActive(false);  // toggles join their group when enabled
    Kind k;
    k.toggle = go->AddComponent<cd::Toggle>();
    k.toggle->group = cd::Ref<cd::ToggleGroup>(group);
    k.shows = go->AddComponent<DebugPanel::EnableDebugPanelWidget>();
    k.shows->_widgetType = type;
    // The template lives in the templates' scene, so Widgets, which searches the world's scene,
    // does not count it.
    DebugPanel::PanelWidget* templ = MakeWidget(type, &world.engine().scenes().templates());
    templ->gameObject()->SetActive(true);
    k.shows->_panel = cd::Ref<GameObject>(templ->gameObject());
    go->SetActive(true);
    return k;
  }

  int Widgets(WidgetType type) {
    int n = 0;
    for (auto* w : world.scene().FindAll<DebugPanel::PanelWidget>(true)) {
      // A widget marked for destruction may still be found until the frame ends, so it is left out
      // of the count.
      n += w->WidgetType() == type && !w->gameObject()->destroyRequested() ? 1 : 0;
    }
    return n;
  }

  cd::ToggleGroup* group = nullptr;
  DebugPanel::PanelWidget* placed = nullptr;
  Kind base, fps;
  DebugPanel::SelectWidgetByToggleGroup* selector = nullptr;
};

TEST_F(ToggleWidgetsTest, TheWidgetOnScreenIsAdoptedAndSwitchingKindsReplacesIt) {
  Build(true);
  world.Step();
  EXPECT_EQ(base.shows->widget(), placed->gameObject()) << "adopted on enable";
  EXPECT_TRUE(base.toggle->isOn()) << "matched at start";
  EXPECT_FALSE(fps.toggle->isOn());
  EXPECT_EQ(Widgets(WidgetType::Base), 1) << "matching spawns nothing";
  EXPECT_FALSE(placed->gameObject()->destroyRequested()) << "and hides nothing";

  // One call does both halves: the group switches the Base toggle off, which hides its widget, and
  // the FpsOnly toggle coming on shows the other kind.
  fps.toggle->SetIsOn(true);
  world.Step();
  EXPECT_FALSE(base.toggle->isOn());
  EXPECT_EQ(Widgets(WidgetType::Base), 0) << "the Base widget is destroyed";
  EXPECT_EQ(Widgets(WidgetType::FpsOnly), 1) << "the FpsOnly template is spawned";
  EXPECT_EQ(base.shows->widget(), nullptr);
  ASSERT_NE(fps.shows->widget(), nullptr);
  // The spawned widget stands at the top of the scene, unlike the placed one, which hangs under
  // the canvas.
  EXPECT_EQ(fps.shows->widget()->parent(), nullptr);
}

TEST_F(ToggleWidgetsTest, ShowingTwiceKeepsOneWidgetAndAFreshShowAfterAHideInTheSameFrameSpawnsAgain) {
  Build(false);
  world.Step();
  EXPECT_FALSE(base.toggle->isOn()) << "no widget to match";
  fps.shows->Show();
  fps.shows->Show();
  world.Step();
  EXPECT_EQ(Widgets(WidgetType::FpsOnly), 1);
  // Off and on again before the frame ends: the old one goes, a new one stays.
  fps.shows->Hide();
  // The hidden widget is only marked for destruction at this point. Show must not take it for a
  // live one, or no widget would be left after the step.
  fps.shows->Show();
  world.Step();
  EXPECT_EQ(Widgets(WidgetType::FpsOnly), 1);
  EXPECT_NE(fps.shows->widget(), nullptr);
}

TEST_F(ToggleWidgetsTest, IgnoresTogglesWithoutAWidgetAndShowsNothingWithoutATemplate) {
  Build(true);
  GameObject* plain = Box(canvas, "PlainToggle", {90, 40}, {40, 40});
  auto* lone = plain->AddComponent<cd::Toggle>();
  // This toggle has no component that shows a widget and belongs to no group, so switching it on
  // affects none of the others. It is added before the first step, in time for the selector's
  // start.
  selector->_toggles.push_back(cd::Ref<cd::Toggle>(lone));
  // Without a template there is nothing to spawn, and the empty log shows that this passes
  // quietly.
  fps.shows->_panel = {};
  world.Step();
  lone->SetIsOn(true);
  fps.toggle->SetIsOn(true);
  world.Step();
  EXPECT_EQ(Widgets(WidgetType::FpsOnly), 0);
  EXPECT_TRUE(world.logs().empty());
}

TEST_F(ToggleWidgetsTest, StopsListeningWhenDestroyed) {
  Build(false);
  world.Step();
  cd::Destroy(selector);
  // Destruction takes effect with the step. Only the selector goes; the toggles and their
  // components stay, so a widget appearing afterwards would mean that it was still listening.
  world.Step();
  fps.toggle->SetIsOn(true);
  world.Step();
  EXPECT_EQ(Widgets(WidgetType::FpsOnly), 0);
}

TEST_F(PanelWidgetTest, TheEntryButtonHidesItsButtonAtStartAndShowDebugPanelDoesNothing) {
  for (bool startsActive : {true, false}) {
    GameObject* hidden = world.Create("Hidden");
    hidden->SetActive(startsActive);
    auto* entry = world.Create("DebugPanel")->AddComponent<DebugPanel::DebugPanelButton>();
    entry->_button = cd::Ref<GameObject>(hidden);
    world.Step();
    EXPECT_FALSE(hidden->activeSelf()) << "started active: " << startsActive;
    // The call brings back neither the hidden object nor changes the entry's own, whichever state
    // the button started in.
    entry->ShowDebugPanel();
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(entry->gameObject()->activeSelf());
  }
}

class SafeAreaTest : public cd::test::DebugPanelWorld {
 protected:
  DebugPanel::SafeArea* Fit(GameObject* go) {
    auto* area = go->AddComponent<DebugPanel::SafeArea>();
    return area;
  }
  cd::RectTransform* FittedRect() {
    GameObject* go = Box(canvas, "SafeArea", {0, 0}, {0, 0}, false);
    auto* rt = go->GetComponent<cd::RectTransform>();
    // Fitting happens as the component is added, with no step needed, so a test has to set the
    // screen and its safe area before it calls this.
    go->AddComponent<DebugPanel::SafeArea>();
    return rt;
  }
};

TEST_F(SafeAreaTest, AWholeScreenSafeAreaGivesTheFullAnchors) {
  cd::RectTransform* rt = FittedRect();
  EXPECT_EQ(rt->anchorMin, Vector2(0, 0));
  EXPECT_EQ(rt->anchorMax, Vector2(1, 1));
}

TEST_F(SafeAreaTest, FollowsTheCutOutWhenTheScreenTurns) {
  // A portrait phone with a 100 pixel notch at the top.
  cd::Screen::SetSize(720, 1280);
  cd::Screen::SetSafeArea({0, 0, 720, 1180});
  cd::RectTransform* rt = FittedRect();
  EXPECT_EQ(rt->anchorMin, Vector2(0, 0));
  // The anchors are shares of the screen: the notch takes the top 100 of 1280 pixels, which leaves
  // 1180 / 1280, about 0.92.
  EXPECT_FLOAT_EQ(rt->anchorMax.y, 1180.0f / 1280.0f);
  EXPECT_EQ(rt->rect(), (cd::Rect{0, 0, 720, 1180}));

  cd::Screen::SetSize(1280, 720);  // turned a quarter to the left: the notch is on the left
  // Checks the premise first: the screen turns its safe area along with its size, so a failure
  // here lies with Screen and not with the fitting.
  EXPECT_EQ(cd::Screen::safeArea(), (cd::Rect{100, 0, 1180, 720}));
  world.Step();
  EXPECT_EQ(rt->rect(), (cd::Rect{100, 0, 1180, 720})) << "re-fitted in the next frame";

  cd::Screen::SetSize(720, 1280);  // and back
  world.Step();
  EXPECT_EQ(rt->rect(), (cd::Rect{0, 0, 720, 1180}));
}

TEST_F(SafeAreaTest, AChangeWithoutATurnIsNotPickedUp) {
  cd::RectTransform* rt = FittedRect();
  // The size stays 1280 x 720, and only a turn makes the component fit again. Had it noticed this
  // change, the x anchors would be 64 / 1280 = 0.05 and 1216 / 1280 = 0.95.
  cd::Screen::SetSafeArea({64, 0, 1152, 720});
  world.Step(3);
  EXPECT_EQ(rt->anchorMin, Vector2(0, 0));
  EXPECT_EQ(rt->anchorMax, Vector2(1, 1));
}

TEST_F(SafeAreaTest, FitsTheRectangleItIsGivenRatherThanItsOwn) {
  GameObject* target = Box(canvas, "Target", {0, 0}, {0, 0}, false);
  cd::Screen::SetSafeArea({64, 0, 1152, 720});
  GameObject* holder = Box(canvas, "Holder", {10, 10}, {10, 10}, false);
  // Held inactive until the target is assigned, because on enabling the component would otherwise
  // fit its own rectangle, as it does in FittedRect.
  holder->SetActive(false);
  auto* area = holder->AddComponent<DebugPanel::SafeArea>();
  area->_rectTransform = cd::Ref<cd::RectTransform>(target->GetComponent<cd::RectTransform>());
  holder->SetActive(true);
  EXPECT_FLOAT_EQ(target->GetComponent<cd::RectTransform>()->anchorMin.x, 0.05f);
  EXPECT_EQ(holder->GetComponent<cd::RectTransform>()->anchorMin, Vector2(0, 0));
}

}  // namespace
