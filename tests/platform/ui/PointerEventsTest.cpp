/*
 * Feeds mouse and touch input to a canvas and checks which handlers hear it, in what order and
 * with what positions. The fixture's pointer helpers push one input event and step the world once,
 * so each call is a frame of its own. Probe components append a line per event to one shared list,
 * which is emptied before each test and compared as a whole. The button tests count clicks through
 * listeners instead, and the test of a held pointer asks EventSystem directly what is hit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

// The list outlives the single test, which is why SetUp clears it.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Writes position, delta and press position, as in "begin 130,110 d25,10 p100,100". The cast cuts
// fractions off, so a difference of less than a pixel may not show in a comparison.
std::string At(const char* what, const cd::PointerEventData& e) {
  auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
  return std::string(what) + " " + n(e.position.x) + "," + n(e.position.y) + " d" + n(e.delta.x) + "," + n(e.delta.y) +
         " p" + n(e.pressPosition.x) + "," + n(e.pressPosition.y);
}

// Hears every pointer event and writes it down with its positions.
class PointerProbe : public cd::Component,
                     public cd::IPointerDownHandler,
                     public cd::IPointerUpHandler,
                     public cd::IPointerClickHandler,
                     public cd::IBeginDragHandler,
                     public cd::IDragHandler,
                     public cd::IEndDragHandler {
  CD_COMPONENT(PointerProbe)
 public:
  void OnPointerDown(const cd::PointerEventData& e) override { Events().push_back(At("down", e)); }
  void OnPointerUp(const cd::PointerEventData& e) override { Events().push_back(At("up", e)); }
  void OnPointerClick(const cd::PointerEventData& e) override { Events().push_back(At("click", e)); }
  void OnBeginDrag(const cd::PointerEventData& e) override { Events().push_back(At("begin", e)); }
  void OnDrag(const cd::PointerEventData& e) override { Events().push_back(At("drag", e)); }
  void OnEndDrag(const cd::PointerEventData& e) override { Events().push_back(At("end", e)); }
};

CD_REGISTER_COMPONENT(PointerProbe)
void PointerProbe::Describe(cd::TypeBuilder<PointerProbe>&) {}

// Only drags, as a draggable panel does.
class DragOnly : public cd::Component, public cd::IBeginDragHandler, public cd::IDragHandler {
  CD_COMPONENT(DragOnly)
 public:
  void OnBeginDrag(const cd::PointerEventData& e) override { Events().push_back(At("panel begin", e)); }
  void OnDrag(const cd::PointerEventData& e) override { Events().push_back(At("panel drag", e)); }
};

CD_REGISTER_COMPONENT(DragOnly)
void DragOnly::Describe(cd::TypeBuilder<DragOnly>&) {}

class PointerEventsTest : public cd::test::UiFixture {
 protected:
  // The canvas is made in the base fixture's constructor, so overriding SetUp without calling the
  // base loses nothing.
  void SetUp() override { Events().clear(); }
};

TEST_F(PointerEventsTest, ATapIsDownUpAndClick) {
  Box(canvas, "Widget", {100, 100}, {100, 100})->AddComponent<PointerProbe>();
  Tap({110, 90});
  // The release is told before the click, and both still carry the position of the press.
  std::vector<std::string> expected = {"down 110,90 d0,0 p110,90", "up 110,90 d0,0 p110,90",
                                       "click 110,90 d0,0 p110,90"};
  EXPECT_EQ(Events(), expected);
}

TEST_F(PointerEventsTest, ADragBeginsPastTheThresholdAndEndsOnRelease) {
  Box(canvas, "Widget", {100, 100}, {100, 100})->AddComponent<PointerProbe>();
  Press({100, 100});
  MoveTo({105, 100});  // under the 10 pixel threshold: no drag yet
  // Now 30 pixels across from the press, so the drag begins, and its first drag event comes in the
  // same frame. The delta is counted from the last position, (105, 100), which gives 25,10 and not
  // the 30,10 since the press.
  MoveTo({130, 110});
  MoveTo({130, 110});  // still: no drag event
  // The widget spans 50 to 150 on both axes. The drag stays with the object it began on, with
  // delta 300 - 130 = 170 and 200 - 110 = 90.
  MoveTo({300, 200});  // off the widget: the drag goes on
  Release({300, 200});
  std::vector<std::string> expected = {
      "down 100,100 d0,0 p100,100",    "begin 130,110 d25,10 p100,100", "drag 130,110 d25,10 p100,100",
      "drag 300,200 d170,90 p100,100", "up 300,200 d0,0 p100,100",      "end 300,200 d0,0 p100,100",
  };
  EXPECT_EQ(Events(), expected);  // released away from the widget: no click
}

TEST_F(PointerEventsTest, EventsGoUpToTheNearestHandlerAndStartOnTheTopmostObject) {
  cd::GameObject* widget = Box(canvas, "Widget", {100, 100}, {100, 100});
  widget->AddComponent<PointerProbe>();
  // The centre is relative to the widget's corner at (50, 50), so the icon sits at (100, 100) on
  // the screen, right under the tap. It has no handler, so the events have to climb to its parent.
  Box(widget, "Icon", {50, 50}, {40, 40});                // a plain image in front of the widget
  Box(canvas, "Elsewhere", {100, 100}, {10, 10}, false);  // takes nothing
  Tap({100, 100});
  ASSERT_EQ(Events().size(), 3u);
  // rfind with position 0 can only match at the start, so this tests for the prefix "click".
  EXPECT_EQ(Events()[2].rfind("click", 0), 0u);
}

TEST_F(PointerEventsTest, DraggingFromAButtonInADraggablePanelLetsGoOfTheButton) {
  cd::GameObject* panel = Box(canvas, "Panel", {200, 200}, {300, 300});
  panel->AddComponent<DragOnly>();
  // The panel's corner is at (50, 50), so the button's centre lands at (200, 200) on the screen,
  // where the press goes.
  auto* button = Box(panel, "Button", {150, 150}, {100, 100})->AddComponent<cd::Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });

  Press({200, 200});
  EXPECT_TRUE(button->pressed());
  // 40 pixels is past the threshold. The button handles no drags, so the nearest drag handler
  // above it, the panel, takes the pointer and the button's press is given up.
  MoveTo({240, 200});
  EXPECT_FALSE(button->pressed());  // the drag took the pointer
  // Coming back and releasing over the button must not revive the click, because the drag has
  // already taken the press.
  MoveTo({200, 200});
  Release({200, 200});
  EXPECT_EQ(clicks, 0);
  std::vector<std::string> expected = {"panel begin 240,200 d40,0 p200,200", "panel drag 240,200 d40,0 p200,200",
                                       "panel drag 200,200 d-40,0 p200,200"};
  EXPECT_EQ(Events(), expected);

  Tap({200, 200});  // a plain tap still clicks
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, AHandlerThatThrowsIsReportedAndTheOthersStillHear) {
  auto* button = Box(canvas, "Button", {100, 100}, {100, 100})->AddComponent<cd::Button>();
  // The throwing listener is added first, so the count of 1 below shows that the listeners after
  // it still run.
  button->AddListener([] { throw std::runtime_error("boom"); });
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  Tap({100, 100});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(world.LogContains("boom"));
}

TEST_F(PointerEventsTest, AFingerDragsLikeTheMouseAndACancelledTouchStillEndsTheDrag) {
  Box(canvas, "Widget", {100, 100}, {100, 100})->AddComponent<PointerProbe>();
  Pointer(cd::InputEventKind::TouchBegin, {100, 100});
  // At x = 140 the finger is still on the widget, which ends at 150. This one move passes the
  // threshold, so begin and drag both come from it with the same delta of 40,0.
  Pointer(cd::InputEventKind::TouchMove, {140, 100});
  Pointer(cd::InputEventKind::TouchCancel, {140, 100});
  std::vector<std::string> expected = {"down 100,100 d0,0 p100,100",  "begin 140,100 d40,0 p100,100",
                                       "drag 140,100 d40,0 p100,100", "up 140,100 d0,0 p100,100",
                                       "click 140,100 d0,0 p100,100", "end 140,100 d0,0 p100,100"};
  EXPECT_EQ(Events(), expected);
}

}  // namespace

namespace {

TEST_F(PointerEventsTest, ACanvasWithAHandlerHearsOnlyWhatItHolds) {
  // A floating widget with a canvas of its own carries its drag handler on the canvas object.
  cd::GameObject* layer = world.Create("WidgetCanvas");
  layer->AddComponent<cd::Canvas>()->sortingOrder = 5;
  layer->AddComponent<PointerProbe>();
  // The panel's Image is the only thing on this canvas that can be hit. The canvas object hears a
  // tap only when the hit climbs to it from the panel, which spans 50 to 150.
  Box(layer, "Panel", {100, 100}, {100, 100});
  Tap({600, 400});
  EXPECT_TRUE(Events().empty()) << "a tap beside the widget is not the widget's";
  Tap({100, 100});
  EXPECT_EQ(Events().size(), 3u) << "a tap on its panel goes up to the canvas object";
}

}  // namespace

namespace {

// What takes the pointer is looked at anew each frame while it is held: every
// change below shows in the next frame's hit, though the same classes were
// met before.
TEST_F(PointerEventsTest, WhatTakesAHeldPointerFollowsEachChangeOfTheTree) {
  cd::GameObject* widget = Box(canvas, "Widget", {100, 100}, {100, 100});
  auto* image = widget->GetComponent<cd::Image>();
  // The widget starts out letting the pointer through, so the first row expects no hit.
  image->raycastTarget = false;
  // A later sibling lies in front of the widget, so the cover is the one hit once it is activated.
  cd::GameObject* cover = Box(canvas, "Cover", {100, 100}, {60, 60});
  cover->SetActive(false);
  // Both pointers are filled in by rows of the table and used by later rows. The lambdas capture
  // them by reference, so they see the value of the moment they run.
  cd::Button* button = nullptr;
  cd::Image* second = nullptr;
  // The rows build on each other: each change applies to the tree as the earlier rows left it, so
  // reordering or removing a row alters what the later ones expect.
  struct Change {
    const char* what;
    std::function<void()> apply;
    // What a raycast at (100, 100) must return after the change; null means nothing takes the
    // pointer.
    cd::GameObject* hit;
  };
  const std::vector<Change> changes = {
      {"an image that lets the pointer through", [] {}, nullptr},
      {"a button added", [&] { button = widget->AddComponent<cd::Button>(); }, widget},
      {"the button disabled", [&] { button->setEnabled(false); }, nullptr},
      {"the button enabled again", [&] { button->setEnabled(true); }, widget},
      {"the button destroyed", [&] { cd::Destroy(button); }, nullptr},
      {"a second image that takes it: the first decides", [&] { second = widget->AddComponent<cd::Image>(); }, nullptr},
      {"the first image destroyed: the second decides", [&] { cd::Destroy(image); }, widget},
      {"the second image made to let it through", [&] { second->raycastTarget = false; }, nullptr},
      {"a label that takes the pointer", [&] { widget->AddComponent<cd::Text>()->raycastTarget = true; }, widget},
      {"a canvas of its own on the widget", [&] { widget->AddComponent<cd::Canvas>(); }, nullptr},
      {"an object activated under the pointer", [&] { cover->SetActive(true); }, cover},
      {"its rectangle moved away",
       [&] {
         // Centred at (400, 400) with a size of 60, the cover spans 370 to 430 and no longer
         // reaches (100, 100).
         cover->GetComponent<cd::RectTransform>()->anchoredPosition = {400, 400};
       },
       nullptr},
      {"the screen resized so that the moved rectangle is back under it",
       [&] {
         // Anchored to the middle of the screen, the cover's centre is at (640, 360) on 1280 x
         // 720, but at (100, 100) once the screen is 200 x 200. The fixture's destructor restores
         // the size.
         cover->GetComponent<cd::RectTransform>()->anchorMin = {0.5f, 0.5f};
         cover->GetComponent<cd::RectTransform>()->anchorMax = {0.5f, 0.5f};
         cover->GetComponent<cd::RectTransform>()->anchoredPosition = {0, 0};
         cd::Screen::SetSize(200, 200);
       },
       cover},
  };
  Press({100, 100});
  MoveTo({130, 100});  // past the drag threshold, nothing to drag: the pointer is just held
  for (const Change& change : changes) {
    change.apply();
    // Gives the change one frame to take effect. The pointer ends at the same place in every
    // round, so a different hit can only come from the tree or the screen.
    MoveTo({100, 100});
    EXPECT_EQ(cd::EventSystem::Raycast({100, 100}), change.hit) << change.what;
    // Checks the state kept for the pointer as well as the direct raycast, as the two have to
    // agree after each change.
    EXPECT_EQ(cd::EventSystem::IsPointerOverUI(), change.hit != nullptr) << change.what;
  }
  Release({100, 100});
}

// A button switched off or destroyed while the pointer holds it hears no
// click; switched on again in time, it does.
TEST_F(PointerEventsTest, AButtonChangedWhileHeldClicksOnlyIfItIsStillThere) {
  struct Case {
    const char* what;
    // Runs between two frames of the held pointer. In the row that disables and enables again,
    // both calls fall between the same two frames, so no frame sees the button disabled.
    std::function<void(cd::Button&)> whileHeld;
    int clicks;
  };
  const std::vector<Case> cases = {
      {"left alone", [](cd::Button&) {}, 1},
      {"disabled", [](cd::Button& b) { b.setEnabled(false); }, 0},
      {"disabled and enabled again",
       [](cd::Button& b) {
         b.setEnabled(false);
         b.setEnabled(true);
       },
       1},
      {"destroyed", [](cd::Button& b) { cd::Destroy(&b); }, 0},
      {"its object deactivated", [](cd::Button& b) { b.gameObject()->SetActive(false); }, 0},
  };
  for (const Case& c : cases) {
    cd::GameObject* box = Box(canvas, c.what, {100, 100}, {100, 100});
    auto* button = box->AddComponent<cd::Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    Press({100, 100});
    // Five pixels stay under the drag threshold, so the press still counts as a possible click.
    MoveTo({105, 100});
    c.whileHeld(*button);
    // One more frame passes with the change in place before the pointer is released.
    MoveTo({100, 100});
    Release({100, 100});
    EXPECT_EQ(clicks, c.clicks) << c.what;
    // The listener refers to this round's click counter, so the button goes before the next round
    // starts with a new one.
    cd::Destroy(box);
    world.Step();
  }
}

// A click is a press and a release on the same button by the same pointer:
// a release that lands on a button after a press elsewhere, or by another
// pointer than the one that pressed, does nothing (a window's mouse over a
// button while the autopilot's finger races, say).
TEST_F(PointerEventsTest, AClickNeedsItsPressAndReleaseOnTheSameButtonByTheSamePointer) {
  using K = cd::InputEventKind;
  struct Step {
    K kind;
    cd::Vector2 at;
  };
  // With a size of 100 x 60, the buttons span x 50 to 150 and 250 to 350, both at y 70 to 130. The
  // point (500, 300) lies on neither.
  const cd::Vector2 button{100, 100}, other{300, 100}, nothing{500, 300};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int clicks;  // of the button at `button`
  };
  // The Pointer kinds are the mouse and the Touch kinds a finger. Where the two overlap, a release
  // by one does not complete the other's press: in the row where a finger comes and goes during
  // the mouse's press, both releases land on the button and neither clicks.
  const std::vector<Case> cases = {
      {"a mouse tap", {{K::PointerDown, button}, {K::PointerUp, button}}, 1},
      {"a finger tap", {{K::TouchBegin, button}, {K::TouchEnd, button}}, 1},
      {"pressed on nothing, released on it", {{K::PointerDown, nothing}, {K::PointerUp, button}}, 0},
      {"pressed on another button", {{K::PointerDown, other}, {K::PointerMove, button}, {K::PointerUp, button}}, 0},
      {"the mouse pressed it, a finger came and went, the mouse let go on it",
       {{K::PointerDown, button}, {K::TouchBegin, nothing}, {K::TouchEnd, button}, {K::PointerUp, button}},
       0},
      {"a finger held elsewhere, the mouse tapped it",
       {{K::TouchBegin, nothing}, {K::PointerDown, button}, {K::PointerUp, button}, {K::TouchEnd, nothing}},
       0},
      {"a finger pressed it, then the mouse let go on it while the finger lifted",
       {{K::PointerDown, nothing}, {K::TouchBegin, button}, {K::TouchEnd, nothing}, {K::PointerUp, button}},
       0},
  };
  for (const Case& c : cases) {
    cd::GameObject* pressed = Box(canvas, "Button", button, {100, 60});
    cd::GameObject* second = Box(canvas, "Other", other, {100, 60});
    int clicks = 0, otherClicks = 0;
    pressed->AddComponent<cd::Button>()->AddListener([&] { ++clicks; });
    second->AddComponent<cd::Button>()->AddListener([&] { ++otherClicks; });
    // Each step gets a frame of its own, so a press and its release are never handled in the same
    // one.
    for (const Step& step : c.steps) Pointer(step.kind, step.at);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    // Guards the other direction: a press that began on the second button must not click it when
    // the release lands on the first.
    EXPECT_EQ(otherClicks, 0) << c.what;
    cd::Destroy(pressed);
    cd::Destroy(second);
    world.Step();
  }
}

}  // namespace
