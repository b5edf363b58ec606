/*
 * Turns pointer events into clicks: down and up record whether the press was this button's own,
 * the click event consumes that record, and Click() runs the sound, the code listeners and then
 * the operation bound in the scene data.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/core/ComponentType.h"
#include "platform/core/detail/Lifecycle.h"
#include "platform/ui/detail/Binding.h"

namespace cd {

CD_REGISTER_COMPONENT(Button)

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("target", &Button::target)
      .Field("component", &Button::component)
      .Field("method", &Button::method)
      .Field("argument", &Button::argument)
      .Field("clickSound", &Button::clickSound)
      .Method("Click", &Button::Click);
}

void Button::Click() {
  if (!interactable) return;
  if (!clickSound.empty()) Audio::Play(clickSound, 0.7f);
  // Index loop: a listener may add or remove listeners.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    // Copied because a listener that adds or removes listeners may move or destroy the stored
    // function while it is still running.
    std::function<void()> call = listeners_[i].call;
    SafeCall(*this, "onClick", [&] { call(); });
  }
  ui::CallBound(*this, {target, component, method}, argument);
}

int Button::AddListener(std::function<void()> listener) {
  listeners_.push_back({nextToken_, std::move(listener)});
  return nextToken_++;
}

void Button::RemoveListener(int token) {
  std::erase_if(listeners_, [token](const Listener& l) { return l.token == token; });
}

void Button::OnPointerDown(const PointerEventData&) {
  pressed_ = interactable;
  ownPress_ = true;
}

void Button::OnPointerUp(const PointerEventData&) {
  // UiSystem::Release sends pointer up before click, so the finished press is kept here for
  // OnPointerClick to read.
  releasedPress_ = ownPress_;
  ownPress_ = pressed_ = false;
}

// Only the release of this button's own press clicks it: a release that
// lands here after a press elsewhere does nothing.
void Button::OnPointerClick(const PointerEventData&) {
  const bool ownPress = releasedPress_;
  releasedPress_ = false;
  if (ownPress) Click();
}

// A disabled component is sent no pointer up, so without this the face would still be drawn dark
// when the button is shown again.
void Button::OnDisable() { pressed_ = false; }

}  // namespace cd
