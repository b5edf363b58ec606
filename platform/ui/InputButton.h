#pragma once
// An on-screen stand-in for a named input button ("Jump"): while the pointer
// holds the control down, Input::GetButton(name) reads as held, exactly as
// if the button's key were held. The press and release reach the input state
// as key events of the next frame, so recordings and replays see them.

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/EventSystem.h"

namespace cd {

class InputButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
  CD_COMPONENT(InputButton)
 public:
  /// The named input button held by this control.
  std::string buttonName = "Jump";

  bool pressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  /// A control switched off while held lets its button go.
  void OnDisable() override;

 private:
  void Send(bool down);
  bool pressed_ = false;
};

}  // namespace cd
