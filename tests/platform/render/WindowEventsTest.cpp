/*
 * Feeds front-end events to an offscreen window and checks what reaches the input service, the
 * components, the engine and the screen size. Deliver() passes the events to the window and steps
 * one frame, during which a recorder set by the fixture collects the resulting input events. Pause
 * calls are collected separately by a probe component in the world. The recorder must be in place
 * before events are delivered and is removed again before the fixture goes away.
 */
#include <gtest/gtest.h>

#include "platform/core/ComponentType.h"
#include "platform/input/InputEvents.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "tests/support/TestWorld.h"

// Keeps the pause calls in order, so a test can tell a repeated call from a single one.
class RenderPauseProbe : public cd::Component {
  CD_COMPONENT(RenderPauseProbe)
 public:
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

CD_REGISTER_COMPONENT(RenderPauseProbe)
void RenderPauseProbe::Describe(cd::TypeBuilder<RenderPauseProbe>&) {}

namespace cd {
namespace {

// The front end's events fed to the window as PumpEvents feeds them,
// offscreen: the window is the 200 x 100 target.
class WindowEvents : public ::testing::Test {
 protected:
  using Type = FrontendEvent::Type;

  void SetUp() override {
    std::string error;
    if (!Window::OpenOffscreen(200, 100, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
    InputService::SetRecorder([this](long long, const InputEvent& e) { seen.push_back(e); });
    probe = world.Create("Probe")->AddComponent<RenderPauseProbe>();
  }
  void TearDown() override {
    // The recorder captures this fixture, so it must not outlive it.
    InputService::SetRecorder({});
    Window::Close();
  }

  // Hands the events to the window and runs the frame that reads them.
  std::vector<InputEvent> Deliver(std::initializer_list<FrontendEvent> events) {
    seen.clear();
    for (const FrontendEvent& e : events) Window::HandleEvent(e);
    world.Step();
    // Returned by value, so a later Deliver(), which clears the list, leaves earlier results
    // intact.
    return seen;
  }

  static FrontendEvent Pointer(Type type, float x, float y, int button = 0) {
    FrontendEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
  }
  // Here x and y are fractions of the window, unlike the pixels of Pointer(): (0.5, 0.25) on 200 x
  // 100 means 100 across and 25 down.
  static FrontendEvent Finger(Type type, std::int64_t id, float x, float y) {
    FrontendEvent e = Pointer(type, x, y);
    e.finger = id;
    return e;
  }
  static FrontendEvent KeyEvent(Type type, Key key) {
    FrontendEvent e;
    e.type = type;
    e.key = key;
    return e;
  }
  // The size matters for Resized; the other types sent this way leave it at zero.
  static FrontendEvent Plain(Type type, int width = 0, int height = 0) {
    FrontendEvent e;
    e.type = type;
    e.width = width;
    e.height = height;
    return e;
  }

  test::TestWorld world;
  RenderPauseProbe* probe = nullptr;
  std::vector<InputEvent> seen;
};

// The window flips y as height - y, without a further -1: 20 from the top becomes 100 - 20 = 80,
// and 99 becomes 1.
TEST_F(WindowEvents, MouseBecomesPointerEventsInPixelsFromTheBottomLeft) {
  auto events = Deliver(
      {Pointer(Type::PointerDown, 10, 20), Pointer(Type::PointerMove, 30, 99), Pointer(Type::PointerUp, 30, 99, 1)});
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, InputEventKind::PointerDown);
  EXPECT_EQ(events[0].button, 0);
  EXPECT_EQ(events[0].position, Vector2(10, 80));
  EXPECT_EQ(events[1].kind, InputEventKind::PointerMove);
  EXPECT_EQ(events[1].position, Vector2(30, 1));
  EXPECT_EQ(events[2].kind, InputEventKind::PointerUp);
  EXPECT_EQ(events[2].button, 1);
}

// 901 takes number 0 and 902 takes 1. Lifting 901 frees 0 while 902 still holds 1, so 903 gets 0
// again. The lift of the unknown 777 yields nothing, hence six events in and five out.
TEST_F(WindowEvents, FingersGetSmallNumbersThatAreReusedOnceLifted) {
  auto events = Deliver({Finger(Type::FingerDown, 901, 0.5f, 0.25f), Finger(Type::FingerDown, 902, 0.1f, 0.1f),
                         Finger(Type::FingerMove, 901, 0.6f, 0.25f), Finger(Type::FingerUp, 901, 0.6f, 0.25f),
                         Finger(Type::FingerDown, 903, 0.0f, 1.0f), Finger(Type::FingerUp, 777, 0, 0)});
  ASSERT_EQ(events.size(), 5u) << "a finger that never went down is ignored";
  EXPECT_EQ(events[0].kind, InputEventKind::TouchBegin);
  EXPECT_EQ(events[0].finger, 0);
  EXPECT_EQ(events[0].position, Vector2(100, 75));
  EXPECT_EQ(events[1].finger, 1);
  EXPECT_EQ(events[2].kind, InputEventKind::TouchMove);
  EXPECT_EQ(events[2].finger, 0);
  EXPECT_EQ(events[3].kind, InputEventKind::TouchEnd);
  EXPECT_EQ(events[3].finger, 0);
  EXPECT_EQ(events[4].finger, 0) << "the lifted finger's number is free again";
  EXPECT_EQ(events[4].position, Vector2(0, 0));
}

// Press and release of different keys may interleave; they come out one for one in the order they
// went in.
TEST_F(WindowEvents, KeysDownAndUp) {
  auto events = Deliver({KeyEvent(Type::KeyDown, Key::Space), KeyEvent(Type::KeyDown, Key::Q),
                         KeyEvent(Type::KeyUp, Key::Space), KeyEvent(Type::KeyDown, Key::Minus)});
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, InputEventKind::KeyDown);
  EXPECT_EQ(events[0].key, Key::Space);
  EXPECT_EQ(events[1].key, Key::Q);
  EXPECT_EQ(events[2].kind, InputEventKind::KeyUp);
  EXPECT_EQ(events[3].key, Key::Minus);
}

TEST_F(WindowEvents, FocusLostPausesOnceAndFocusGainedResumesOnce) {
  Deliver({Plain(Type::FocusLost), Plain(Type::FocusLost)});
  EXPECT_EQ(probe->pauses, std::vector<bool>({true}));
  Deliver({Plain(Type::FocusGained), Plain(Type::FocusGained)});
  // The probe is not cleared between the two deliveries, so the list still starts with the earlier
  // pause. The doubled events add one entry per change of state.
  EXPECT_EQ(probe->pauses, std::vector<bool>({true, false}));
  EXPECT_FALSE(world.engine().quitRequested());
}

TEST_F(WindowEvents, ClosingTheWindowQuitsWithStatusZero) {
  // Quitting is a request on the engine: the frame completes and control returns here, so the exit
  // status can be read.
  Deliver({Plain(Type::Quit)});
  EXPECT_TRUE(world.engine().quitRequested());
  EXPECT_EQ(world.engine().exitStatus(), 0);
}

TEST_F(WindowEvents, AResizeRemakesTheTargetAndSetsTheScreen) {
  Deliver({Plain(Type::Resized, 120, 240)});
  EXPECT_EQ(Screen::width(), 120);
  EXPECT_EQ(Screen::height(), 240);
  // 120 x 240 is taller than wide, whereas the fixture's 200 x 100 is not.
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  // Reading the pixels back shows that the render target itself has the new size, not just the
  // numbers in Screen.
  ASSERT_TRUE(Window::ReadPixels(rgba, w, h, &error)) << error;
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 240);
  auto events = Deliver({Pointer(Type::PointerDown, 0, 0)});
  ASSERT_EQ(events.size(), 1u);
  // The top edge maps to the new height, 240 - 0; a flip still using the old height would give
  // 100.
  EXPECT_EQ(events[0].position, Vector2(0, 240));
}

}  // namespace
}  // namespace cd
