// SDL's events in the front end's words: what the engine hears of each, and
// what it never hears.

#include <gtest/gtest.h>

#include "platform/frontend/detail/SdlEvents.h"

namespace cd {
namespace {

using Type = FrontendEvent::Type;

// The event is zeroed first, so every field not set here reads as 0. The default 0 for which
// stands for an ordinary mouse; the test of unheard events passes SDL_TOUCH_MOUSEID instead.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}
SDL_Event Motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1, where Button and Motion take
// whole pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// Only the keycode is filled in and the scancode stays 0, so the key cases pass only while the
// translation goes by keysym.sym. A repeat other than 0 marks a press the system repeats while the
// key is held.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, int repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = static_cast<Uint8>(repeat);
  return e;
}
// What a and b mean depends on the event: the new width and height for SIZE_CHANGED, the new
// position for MOVED.
SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}

// One row: an SDL event and the fields it must turn into. The defaults are compared as well, so a
// row that leaves out key or button demands that the translation leaves them at None or 0.
struct Heard {
  const char* what;
  SDL_Event event;
  Type type;
  float x = 0, y = 0;
  // The engine's numbering, not SDL's: left is 0, right is 1 and middle is 2, while SDL counts 1,
  // 3 and 2.
  int button = 0;
  Key key = Key::None;
};

TEST(SdlEvents, EachEventTheEngineHearsInItsOwnWords) {
  const Heard cases[] = {
      {"left press", Button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT), Type::PointerDown, 10, 20, 0},
      {"right release", Button(SDL_MOUSEBUTTONUP, 30, 99, SDL_BUTTON_RIGHT), Type::PointerUp, 30, 99, 1},
      {"middle press", Button(SDL_MOUSEBUTTONDOWN, 1, 2, SDL_BUTTON_MIDDLE), Type::PointerDown, 1, 2, 2},
      {"motion", Motion(7, 8), Type::PointerMove, 7, 8},
      {"finger down", Finger(SDL_FINGERDOWN, 901, 0.5f, 0.25f), Type::FingerDown, 0.5f, 0.25f},
      {"finger motion", Finger(SDL_FINGERMOTION, 901, 0.6f, 0.25f), Type::FingerMove, 0.6f, 0.25f},
      {"finger up", Finger(SDL_FINGERUP, 901, 0.6f, 0.3f), Type::FingerUp, 0.6f, 0.3f},
      {"space", KeyEvent(SDL_KEYDOWN, SDLK_SPACE), Type::KeyDown, 0, 0, 0, Key::Space},
      {"q up", KeyEvent(SDL_KEYUP, SDLK_q), Type::KeyUp, 0, 0, 0, Key::Q},
      {"5", KeyEvent(SDL_KEYDOWN, SDLK_5), Type::KeyDown, 0, 0, 0, Key::Num5},
      {"keypad minus", KeyEvent(SDL_KEYDOWN, SDLK_KP_MINUS), Type::KeyDown, 0, 0, 0, Key::Minus},
      {"keypad enter", KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER), Type::KeyDown, 0, 0, 0, Key::Enter},
      {"F11", KeyEvent(SDL_KEYDOWN, SDLK_F11), Type::KeyDown, 0, 0, 0, Key::F11},
      {"quit",
       [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         return e;
       }(),
       Type::Quit},
      {"close button", WindowEvent(SDL_WINDOWEVENT_CLOSE), Type::Quit},
      {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Type::FocusLost},
      {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), Type::FocusLost},
      {"hidden (a browser tab put away)", WindowEvent(SDL_WINDOWEVENT_HIDDEN), Type::FocusLost},
      {"shown again", WindowEvent(SDL_WINDOWEVENT_SHOWN), Type::FocusGained},
      {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Type::FocusGained},
      {"restored", WindowEvent(SDL_WINDOWEVENT_RESTORED), Type::FocusGained},
  };
  for (const Heard& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh event for each row, so a value left by the row before can't satisfy a check.
    FrontendEvent out;
    ASSERT_TRUE(detail::TranslateEvent(c.event, out));
    EXPECT_EQ(out.type, c.type);
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.y, c.y);
    EXPECT_EQ(out.button, c.button);
    EXPECT_EQ(out.key, c.key);
  }
  // Heard has no column for a finger id or a size, so these two are checked on their own. The id
  // 901 must come through as it is, not renumbered from 0.
  FrontendEvent finger;
  ASSERT_TRUE(detail::TranslateEvent(Finger(SDL_FINGERDOWN, 901, 0, 0), finger));
  EXPECT_EQ(finger.finger, 901);
  FrontendEvent resize;
  ASSERT_TRUE(detail::TranslateEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 120, 240), resize));
  EXPECT_EQ(resize.type, Type::Resized);
  EXPECT_EQ(resize.width, 120);
  EXPECT_EQ(resize.height, 240);
}

// SDL also reports a touch as mouse events marked SDL_TOUCH_MOUSEID. If those were let through
// next to the finger events, one touch would be heard twice. TranslateEvent returns false for
// whatever the engine should not hear.
TEST(SdlEvents, MouseCopiesOfTouchesRepeatsAndUnknownKeysAreNotHeard) {
  const std::pair<const char*, SDL_Event> cases[] = {
      {"touch's mouse press", Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
      {"touch's mouse release", Button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
      {"touch's mouse motion", Motion(5, 5, SDL_TOUCH_MOUSEID)},
      {"key repeat", KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1)},
      {"F5", KeyEvent(SDL_KEYDOWN, SDLK_F5)},
      {"window moved", WindowEvent(SDL_WINDOWEVENT_MOVED, 3, 4)},
      {"text input",
       [] {
         SDL_Event e{};
         e.type = SDL_TEXTINPUT;
         return e;
       }()},
  };
  for (const auto& [what, event] : cases) {
    FrontendEvent out;
    EXPECT_FALSE(detail::TranslateEvent(event, out)) << what;
  }
}

}  // namespace
}  // namespace cd
