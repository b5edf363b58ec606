#pragma once
// Input as the game reads it: the primary pointer (mouse button 0 or the first
// touch), touches, keys and named buttons. The state is gathered once per frame
// from the input sources (window, script, autopilot) before anything else runs.

#include <string_view>
#include <vector>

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

namespace Input {

bool GetMouseButtonDown(int button);
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
/// Pixels, origin bottom-left.
Vector2 mousePosition();

int touchCount();
/// The touch at index (0 is the first); a default touch when out of range.
Touch GetTouch(int index);

bool GetKeyDown(Key key);
bool GetKey(Key key);
bool GetKeyUp(Key key);

/// Named buttons ("Jump" is Space).
bool GetButtonDown(std::string_view name);
bool GetButton(std::string_view name);
/// The key behind a named button; Key::None (and a warning, once) when the
/// name is not defined.
Key ButtonKey(std::string_view name);

// The primary pointer: the first touch when there is one, else mouse button 0.
bool PointerDown();
bool PointerHeld();
bool PointerUp();
Vector2 PointerPosition();
/// Which pointer the primary one is: the first touch's finger id, or -1 for
/// the mouse. A press and its release by different pointers are no click.
int PointerId();

}  // namespace Input
}  // namespace cd
