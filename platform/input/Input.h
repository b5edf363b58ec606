#pragma once
// Input as the game reads it: the primary pointer (mouse button 0 or the first
// touch), touches, keys and named buttons. The state is gathered once per frame
// from the input sources (window, script, autopilot) before anything else runs.

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/EngineLocal.h"
#include "platform/math/Vector2.h"

namespace cd {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;  // pixels, origin bottom-left
  TouchPhase phase = TouchPhase::Began;
};

enum class Key {
  None,
  Space,
  Escape,
  Enter,
  Tab,
  Backspace,
  F1,
  F11,
  Left,
  Right,
  Up,
  Down,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Plus,
  Minus,
};

/// "Space", "A", "F11", ...; Key::None for an unknown name.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

namespace Input::detail {

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Minus) + 1;
// Mouse buttons kept (0 left, 1 right, 2 middle, ...).
inline constexpr int kMouseButtons = 8;

struct ButtonState {
  bool held = false;
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame
};

inline bool Finished(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

struct TouchSlot {
  Touch touch;
  // A finger that lifts in the frame it went down still shows Began for that
  // frame; its end shows in the next one.
  bool endPending = false;
  TouchPhase pendingPhase = TouchPhase::Ended;
};

/// What the calls below read: the input service (Input.cpp) writes it once a
/// frame, before anything else runs. One per engine.
struct State {
  std::array<ButtonState, kMouseButtons> mouse{};
  std::array<ButtonState, kKeyCount> keys{};
  Vector2 mousePosition;
  std::vector<TouchSlot> touches;  // in the order the fingers went down
  // The primary pointer of the frame before (a finger id, or -1 for the mouse).
  int previousPointerId = -1;

  const ButtonState& mouseButton(int button) const {
    static constexpr ButtonState kNone;
    return button >= 0 && button < kMouseButtons ? mouse[static_cast<std::size_t>(button)] : kNone;
  }
  const ButtonState& key(Key k) const {
    static constexpr ButtonState kNone;
    auto i = static_cast<std::size_t>(k);
    return k != Key::None && i < kKeyCount ? keys[i] : kNone;
  }
  int touchCount() const { return static_cast<int>(touches.size()); }
  Touch touch(int index) const {
    if (index < 0 || index >= touchCount()) return Touch{};
    return touches[static_cast<std::size_t>(index)].touch;
  }
};

/// The calling thread's engine's input.
inline const State& Current() { return EngineLocal<State>(); }

}  // namespace Input::detail

namespace Input {

inline bool GetMouseButtonDown(int button) { return detail::Current().mouseButton(button).down; }
inline bool GetMouseButton(int button) { return detail::Current().mouseButton(button).held; }
inline bool GetMouseButtonUp(int button) { return detail::Current().mouseButton(button).up; }
/// Pixels, origin bottom-left.
inline Vector2 mousePosition() { return detail::Current().mousePosition; }

inline int touchCount() { return detail::Current().touchCount(); }
/// The touch at index (0 is the first); a default touch when out of range.
inline Touch GetTouch(int index) { return detail::Current().touch(index); }

inline bool GetKeyDown(Key key) { return detail::Current().key(key).down; }
inline bool GetKey(Key key) { return detail::Current().key(key).held; }
inline bool GetKeyUp(Key key) { return detail::Current().key(key).up; }

/// Named buttons ("Jump" is Space).
bool GetButtonDown(std::string_view name);
bool GetButton(std::string_view name);
/// The key behind a named button; Key::None (and a warning, once) when the
/// name is not defined.
Key ButtonKey(std::string_view name);

// The primary pointer: the first touch when there is one, else mouse button 0.
inline bool PointerDown() {
  const detail::State& s = detail::Current();
  return s.touchCount() > 0 ? s.touches[0].touch.phase == TouchPhase::Began : s.mouse[0].down;
}
inline bool PointerHeld() {
  const detail::State& s = detail::Current();
  return s.touchCount() > 0 ? !detail::Finished(s.touches[0].touch.phase) : s.mouse[0].held;
}
inline bool PointerUp() {
  const detail::State& s = detail::Current();
  return s.touchCount() > 0 ? detail::Finished(s.touches[0].touch.phase) : s.mouse[0].up;
}
inline Vector2 PointerPosition() {
  const detail::State& s = detail::Current();
  return s.touchCount() > 0 ? s.touches[0].touch.position : s.mousePosition;
}
/// Which pointer the primary one is: the first touch's finger id, or -1 for
/// the mouse. A press and its release by different pointers are no click.
inline int PointerId() {
  const detail::State& s = detail::Current();
  return s.touchCount() > 0 ? s.touches[0].touch.fingerId : -1;
}
/// Where a drag of the primary pointer starts afresh: it went down this frame,
/// or another pointer took it over (the first finger lifted while a second
/// stayed down). A drag that measured on across a takeover would jump by the
/// distance between the two fingers.
inline bool PointerDragStarts() {
  return PointerDown() || (PointerHeld() && PointerId() != detail::Current().previousPointerId);
}

}  // namespace Input
}  // namespace cd
