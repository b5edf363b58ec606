/*
 * Turns one raw SDL event into the engine's own FrontendEvent, or rejects it by returning false.
 * TranslateEvent picks the case by event type and hands window events, key codes and mouse buttons
 * to the small mappers above it. Nothing is kept between calls, so each result depends on the
 * given event alone.
 */
#include "platform/frontend/detail/SdlEvents.h"

namespace cd::detail {
namespace {

using Type = FrontendEvent::Type;

Key KeyOf(SDL_Keycode k) {
  // Relies on Key listing A to Z, and Num0 to Num9, in unbroken order: SDLK_c is 2 past SDLK_a, so
  // it becomes Key::A + 2. Reordering that enum would silently remap keys.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_F1: return Key::F1;
    case SDLK_F11: return Key::F11;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_PLUS:
    // The key code ignores Shift, so on a layout where plus is Shift and =, the press arrives as
    // SDLK_EQUALS.
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return Key::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return Key::Minus;
    default: return Key::None;
  }
}

int MouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // SDL counts from 1 with middle as 2 and right as 3, hence the swap above; later buttons just
    // shift down, so 4 becomes 3.
    default: return sdlButton - 1;
  }
}

bool WindowEvent(const SDL_WindowEvent& w, FrontendEvent& out) {
  switch (w.event) {
    // SDL sends this for every size change, by the user or by a call; SDL_WINDOWEVENT_RESIZED can
    // accompany it and is dropped below, so one change is not reported twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.type = Type::Resized;
      out.width = w.data1;
      out.height = w.data2;
      return true;
    // A hidden window is a browser tab put away, or a desktop window hidden: paused like a lost focus.
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_HIDDEN:
    // Minimising can also take the focus away, so FocusLost may come twice in a row.
    case SDL_WINDOWEVENT_MINIMIZED: out.type = Type::FocusLost; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED: out.type = Type::FocusGained; return true;
    case SDL_WINDOWEVENT_CLOSE: out.type = Type::Quit; return true;
    default: return false;
  }
}

}  // namespace

bool TranslateEvent(const SDL_Event& e, FrontendEvent& out) {
  // Clears what an earlier event left. The default type is Quit, so after a false return `out`
  // reads as Quit and must not be used.
  out = FrontendEvent{};
  switch (e.type) {
    case SDL_QUIT: out.type = Type::Quit; return true;
    case SDL_WINDOWEVENT: return WindowEvent(e.window, out);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events; their mouse copies would count twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp;
      out.button = MouseButton(e.button.button);
      out.x = static_cast<float>(e.button.x);
      out.y = static_cast<float>(e.button.y);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      // `button` stays 0 here, which does not mean the left button is held.
      out.type = Type::PointerMove;
      out.x = static_cast<float>(e.motion.x);
      out.y = static_cast<float>(e.motion.y);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      out.type = e.type == SDL_FINGERDOWN ? Type::FingerDown
                 : e.type == SDL_FINGERUP ? Type::FingerUp
                                          : Type::FingerMove;
      out.finger = e.tfinger.fingerId;
      out.x = e.tfinger.x;
      out.y = e.tfinger.y;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return false;
      out.key = KeyOf(e.key.keysym.sym);
      if (out.key == Key::None) return false;
      out.type = e.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp;
      return true;
    default: return false;
  }
}

}  // namespace cd::detail
