/*
 * Holds one bool and carries a change outward in a fixed order: stored value and check mark,
 * group, listeners, bound operation. Clicks end in SetIsOn like calls from code, and enabling or
 * disabling the component adds it to or takes it from its group.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/core/detail/Lifecycle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/detail/Binding.h"

namespace cd {

CD_REGISTER_COMPONENT(Toggle)

void Toggle::Describe(TypeBuilder<Toggle>& t) {
  t.Field("isOn", &Toggle::isOn_)
      .Field("interactable", &Toggle::interactable)
      .Field("group", &Toggle::group)
      .Field("graphic", &Toggle::graphic)
      .Field("target", &Toggle::target)
      .Field("component", &Toggle::component)
      .Field("method", &Toggle::method)
      .Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  ShowGraphic();
}

void Toggle::SetIsOn(bool value) {
  if (value == isOn_) return;
  // Stored before anyone is told, so listeners of the other toggles already read this one as on.
  SetIsOnWithoutNotify(value);
  // The others of the group go off (and tell their listeners) before this
  // one tells its own: listeners see the old choice leave first.
  if (value) {
    if (ToggleGroup* g = group.get()) g->NotifyToggleOn(*this);
  }
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    // Copied because a listener may add or remove entries, which can move or destroy the stored
    // function while it runs.
    std::function<void(bool)> call = listeners_[i].call;
    SafeCall(*this, "onValueChanged", [&] { call(value); });
  }
  ui::CallBound(*this, {target, component, method}, MethodArg(value));
}

int Toggle::AddListener(std::function<void(bool)> listener) {
  listeners_.push_back({nextToken_, std::move(listener)});
  // Tokens count up from 1 and are not reused after a removal.
  return nextToken_++;
}

void Toggle::RemoveListener(int token) {
  std::erase_if(listeners_, [token](const Listener& l) { return l.token == token; });
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group.get()) g->Register(*this);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group.get()) g->Unregister(*this);
}

// A value loaded from scene data bypasses the setters, so the check mark is matched to it here.
void Toggle::Start() { ShowGraphic(); }

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!interactable) return;
  ToggleGroup* g = group.get();
  if (isOn_ && g && !g->allowSwitchOff) return;  // one of the group stays chosen
  SetIsOn(!isOn_);
}

void Toggle::ShowGraphic() {
  if (GameObject* check = graphic.get()) {
    if (check->activeSelf() != isOn_) check->SetActive(isOn_);
  }
}

}  // namespace cd
