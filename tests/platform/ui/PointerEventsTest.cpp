/*
 * Checks which object hears a pointer event, in what order events arrive and which positions they
 * carry. Probe components write each event they handle to the shared list behind Events(),
 * formatted by At(), and the tests compare the whole list so that a missing, extra or misplaced
 * event shows. The fixture's pointer helpers push one input event and step one frame, so each call
 * is a frame of its own. SetUp clears the list, which outlives a single test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Formats an event as position, delta since the last frame and press position, for example "drag
// 130,110 d25,10 p100,100". The casts cut off fractions, so the tests use whole pixels.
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
  // With no handler for down, up, click or end, this component records nothing for them; the
  // expected lists show just its begin and drag lines.
  CD_COMPONENT(DragOnly)
 public:
  void OnBeginDrag(const cd::PointerEventData& e) override { Events().push_back(At("panel begin", e)); }
  void OnDrag(const cd::PointerEventData& e) override { Events().push_back(At("panel drag", e)); }
};

CD_REGISTER_COMPONENT(DragOnly)
void DragOnly::Describe(cd::TypeBuilder<DragOnly>&) {}

class PointerEventsTest : public cd::test::UiFixture {
 protected:
  void SetUp() override { Events().clear(); }
};

// The tap lies off the widget's centre, so the expected text shows the pointer's own position and
// not the widget's. Up comes before click.
TEST_F(PointerEventsTest, ATapIsDownUpAndClick) {
  Box(canvas, "Widget", {100, 100}, {100, 100})->AddComponent<PointerProbe>();
  Tap({110, 90});
  std::vector<std::string> expected = {"down 110,90 d0,0 p110,90", "up 110,90 d0,0 p110,90",
                                       "click 110,90 d0,0 p110,90"};
  EXPECT_EQ(Events(), expected);
}

TEST_F(PointerEventsTest, ADragBeginsPastTheThresholdAndEndsOnRelease) {
  Box(canvas, "Widget", {100, 100}, {100, 100})->AddComponent<PointerProbe>();
  Press({100, 100});
  MoveTo({105, 100});  // under the 10 pixel threshold: no drag yet
  // The pointer is now past the threshold, so begin and drag arrive in the same frame with the
  // same data. The delta is counted from the last position, (105, 100), giving 25,10, and not from
  // the press.
  MoveTo({130, 110});
  MoveTo({130, 110});  // still: no drag event
  MoveTo({300, 200});  // off the widget: the drag goes on
  // Up is heard by the widget that was pressed, although the pointer has left it, and comes before
  // end. The delta is zero because the release is at the last position.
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
  // Children are placed from the parent's bottom-left corner, (50, 50) here, so the icon's centre
  // is at (100, 100), right under the tap. It has no handler, so the events pass up to the widget.
  Box(widget, "Icon", {50, 50}, {40, 40});                // a plain image in front of the widget
  Box(canvas, "Elsewhere", {100, 100}, {10, 10}, false);  // takes nothing
  Tap({100, 100});
  ASSERT_EQ(Events().size(), 3u);
  // rfind with position 0 tests for a prefix: the third event must start with "click".
  EXPECT_EQ(Events()[2].rfind("click", 0), 0u);
}

// Both the button and the panel around it want the pointer. The button gets the press, since it is
// on top, but it handles no drag, so the drag goes to the panel and takes the press away from the
// button.
TEST_F(PointerEventsTest, DraggingFromAButtonInADraggablePanelLetsGoOfTheButton) {
  cd::GameObject* panel = Box(canvas, "Panel", {200, 200}, {300, 300});
  panel->AddComponent<DragOnly>();
  auto* button = Box(panel, "Button", {150, 150}, {100, 100})->AddComponent<cd::Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });

  Press({200, 200});
  EXPECT_TRUE(button->pressed());
  // 40 pixels are past the threshold, yet (240, 200) is still on the button, which spans 150 to
  // 250. The button lets go because of the drag, not because the pointer left it.
  MoveTo({240, 200});
  EXPECT_FALSE(button->pressed());  // the drag took the pointer
  MoveTo({200, 200});
  // Released on the button at the very point of the press, and still no click: coming back does
  // not undo a drag.
  Release({200, 200});
  EXPECT_EQ(clicks, 0);
  std::vector<std::string> expected = {"panel begin 240,200 d40,0 p200,200", "panel drag 240,200 d40,0 p200,200",
                                       "panel drag 200,200 d-40,0 p200,200"};
  EXPECT_EQ(Events(), expected);

  Tap({200, 200});  // a plain tap still clicks
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, AHandlerThatThrowsIsReportedAndTheOthersStillHear) {
  // The throwing listener is added first, so the count of 1 shows that the listener after it is
  // still called.
  auto* button = Box(canvas, "Button", {100, 100}, {100, 100})->AddComponent<cd::Button>();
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
  // 40 pixels in one move are past the threshold, so begin and drag come together, as they do with
  // the mouse.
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
  // The layer is a second root canvas beside the fixture's own, which has nothing on it in this
  // test.
  layer->AddComponent<cd::Canvas>()->sortingOrder = 5;
  layer->AddComponent<PointerProbe>();
  // The panel spans 50 to 150 both ways and is the thing that can be hit. The handler sits on the
  // canvas object above it, which takes no pointer by itself.
  Box(layer, "Panel", {100, 100}, {100, 100});
  Tap({600, 400});
  EXPECT_TRUE(Events().empty()) << "a tap beside the widget is not the widget's";
  Tap({100, 100});
  // Three events are down, up and click, as for a tap on a widget that has its own handler.
  EXPECT_EQ(Events().size(), 3u) << "a tap on its panel goes up to the canvas object";
}

}  // namespace
