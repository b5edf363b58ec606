/*
 * Feeds handmade SDL events to the window and checks what comes out: input events, pause calls, a
 * quit request or a new target size. Static builders fill in the SDL structures, and Deliver hands
 * over a batch, runs one frame and returns what the input recorder caught. Pauses arrive through a
 * probe component instead, whose list keeps growing over several deliveries. The target is 200 by
 * 100, so expected positions can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/core/ComponentType.h"
#include "platform/input/InputEvents.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "tests/support/TestWorld.h"

class RenderPauseProbe : public cd::Component {
  CD_COMPONENT(RenderPauseProbe)
 public:
  // Keeps repeats, so a second pause in a row would show up as an extra true.
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

CD_REGISTER_COMPONENT(RenderPauseProbe)
void RenderPauseProbe::Describe(cd::TypeBuilder<RenderPauseProbe>&) {}

namespace cd {
namespace {

// SDL events fed to the window as PumpEvents feeds them, offscreen: the
// window is the 200 x 100 target.
class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!Window::OpenOffscreen(200, 100, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
    // The recorder holds this fixture's address, so TearDown has to replace it before the fixture
    // is destroyed.
    InputService::SetRecorder([this](long long, const InputEvent& e) { seen.push_back(e); });
    probe = world.Create("Probe")->AddComponent<RenderPauseProbe>();
  }
  void TearDown() override {
    InputService::SetRecorder({});
    Window::Close();
  }

  // Hands the events to the window and runs the frame that reads them.
  std::vector<InputEvent> Deliver(std::initializer_list<SDL_Event> events) {
    // Without this a second delivery in the same test would return the first one's events as well.
    seen.clear();
    for (const SDL_Event& e : events) Window::HandleEvent(e);
    world.Step();
    return seen;
  }

  // SDL_Event is a union with different layouts for motion and buttons, so the values must go into
  // the member that matches the type. For motion the button argument is ignored. SDL sets which to
  // SDL_TOUCH_MOUSEID on mouse events it makes from touches.
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window, 0 to 1, with y counted from the top.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // A repeat other than zero marks a key press generated by holding the key down.
  static SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
  }
  // For a size change SDL carries the new width in data1 and the new height in data2.
  static SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  }

  test::TestWorld world;
  RenderPauseProbe* probe = nullptr;
  std::vector<InputEvent> seen;
};

TEST_F(WindowEvents, MouseBecomesPointerEventsInPixelsFromTheBottomLeft) {
  auto events = Deliver({Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Mouse(SDL_MOUSEMOTION, 30, 99),
                         Mouse(SDL_MOUSEBUTTONUP, 30, 99, SDL_BUTTON_RIGHT),
                         Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
  ASSERT_EQ(events.size(), 3u) << "the mouse copy of a touch is dropped";
  EXPECT_EQ(events[0].kind, InputEventKind::PointerDown);
  EXPECT_EQ(events[0].button, 0);
  // y is the height minus SDL's y: 100 - 20 = 80, and 99 becomes 1 further down. The top edge
  // therefore maps to 100, not 99.
  EXPECT_EQ(events[0].position, Vector2(10, 80));
  EXPECT_EQ(events[1].kind, InputEventKind::PointerMove);
  EXPECT_EQ(events[1].position, Vector2(30, 1));
  EXPECT_EQ(events[2].kind, InputEventKind::PointerUp);
  // SDL numbers the right button 3; the engine's events count left as 0 and right as 1.
  EXPECT_EQ(events[2].button, 1);
}

TEST_F(WindowEvents, FingersGetSmallNumbersThatAreReusedOnceLifted) {
  auto events = Deliver({Finger(SDL_FINGERDOWN, 901, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 902, 0.1f, 0.1f),
                         Finger(SDL_FINGERMOTION, 901, 0.6f, 0.25f), Finger(SDL_FINGERUP, 901, 0.6f, 0.25f),
                         Finger(SDL_FINGERDOWN, 903, 0.0f, 1.0f), Finger(SDL_FINGERUP, 777, 0, 0)});
  ASSERT_EQ(events.size(), 5u) << "a finger that never went down is ignored";
  EXPECT_EQ(events[0].kind, InputEventKind::TouchBegin);
  EXPECT_EQ(events[0].finger, 0);
  // 0.5 of 200 is 100 across, and a quarter down from the top leaves 0.75 of 100, which is 75.
  EXPECT_EQ(events[0].position, Vector2(100, 75));
  EXPECT_EQ(events[1].finger, 1);
  EXPECT_EQ(events[2].kind, InputEventKind::TouchMove);
  EXPECT_EQ(events[2].finger, 0);
  EXPECT_EQ(events[3].kind, InputEventKind::TouchEnd);
  EXPECT_EQ(events[3].finger, 0);
  // Finger 902 is still down and holds number 1, so the newcomer gets the lowest free number and
  // not the next in line.
  EXPECT_EQ(events[4].finger, 0) << "the lifted finger's number is free again";
  EXPECT_EQ(events[4].position, Vector2(0, 0));
}

TEST_F(WindowEvents, KeysWithoutRepeatsOrUnknownKeys) {
  auto events =
      Deliver({KeyEvent(SDL_KEYDOWN, SDLK_SPACE), KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1), KeyEvent(SDL_KEYDOWN, SDLK_F5),
               KeyEvent(SDL_KEYDOWN, SDLK_q), KeyEvent(SDL_KEYUP, SDLK_SPACE), KeyEvent(SDL_KEYDOWN, SDLK_KP_MINUS)});
  // Six go in. The repeated Space and F5, which has no engine key, are dropped; the keypad minus
  // arrives as the ordinary Minus.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, InputEventKind::KeyDown);
  EXPECT_EQ(events[0].key, Key::Space);
  EXPECT_EQ(events[1].key, Key::Q);
  EXPECT_EQ(events[2].kind, InputEventKind::KeyUp);
  EXPECT_EQ(events[3].key, Key::Minus);
}

TEST_F(WindowEvents, FocusAndMinimisePauseOnceAndResumeOnce) {
  // Minimising usually brings both events. The second must not pause again, and the same holds for
  // the pair that resumes.
  Deliver({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_MINIMIZED)});
  EXPECT_EQ(probe->pauses, std::vector<bool>({true}));
  Deliver({WindowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(probe->pauses, std::vector<bool>({true, false}));
  // Losing the focus or being minimised must not be taken for closing.
  EXPECT_FALSE(world.engine().quitRequested());
}

TEST_F(WindowEvents, ClosingTheWindowQuitsWithStatusZero) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Deliver({quit});
  EXPECT_TRUE(world.engine().quitRequested());
  EXPECT_EQ(world.engine().exitStatus(), 0);
}

TEST_F(WindowEvents, AResizeRemakesTheTargetAndSetsTheScreen) {
  Deliver({WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 120, 240)});
  EXPECT_EQ(Screen::width(), 120);
  EXPECT_EQ(Screen::height(), 240);
  // Taller than wide, 240 against 120, counts as portrait.
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  // Reading the pixels shows that the target itself has the new size, not just the numbers in
  // Screen.
  ASSERT_TRUE(Window::ReadPixels(rgba, w, h, &error)) << error;
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 240);
  auto events = Deliver({Mouse(SDL_MOUSEBUTTONDOWN, 0, 0)});
  ASSERT_EQ(events.size(), 1u);
  // The flip now uses the new height; with the old one the top edge would still give 100.
  EXPECT_EQ(events[0].position, Vector2(0, 240));
}

}  // namespace
}  // namespace cd
