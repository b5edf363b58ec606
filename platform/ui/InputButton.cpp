/*
 * Turns pointer presses on a control into key events, pushed through Send() only when the held
 * state changes.
 */
#include "platform/ui/InputButton.h"

#include "platform/core/ComponentType.h"
#include "platform/input/InputEvents.h"

namespace cd {

CD_REGISTER_COMPONENT(InputButton)

void InputButton::Describe(TypeBuilder<InputButton>& t) { t.Field("buttonName", &InputButton::buttonName); }

void InputButton::OnPointerDown(const PointerEventData&) { Send(true); }

void InputButton::OnPointerUp(const PointerEventData&) { Send(false); }

void InputButton::OnDisable() { Send(false); }

void InputButton::Send(bool down) {
  if (pressed_ == down) return;
  pressed_ = down;
  Key key = Input::ButtonKey(buttonName);
  // pressed_ has already changed here, so a name without a key still shows as pressed but pushes
  // nothing.
  if (key == Key::None) return;
  InputEvent e;
  e.kind = down ? InputEventKind::KeyDown : InputEventKind::KeyUp;
  e.key = key;
  InputService::Push(e);
}

}  // namespace cd
