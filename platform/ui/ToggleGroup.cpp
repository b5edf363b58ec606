/*
 * Keeps references to the enabled toggles, which register and unregister themselves. Exclusion
 * works through Toggle::SetIsOn: a toggle going on calls NotifyToggleOn, which sets the others to
 * off, and since an off change does not call the group again, the exchange ends there.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/ui/Toggle.h"

namespace cd {

CD_REGISTER_COMPONENT(ToggleGroup)

void ToggleGroup::Describe(TypeBuilder<ToggleGroup>& t) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

// A toggle already listed is not added twice and keeps its place.
void ToggleGroup::Register(Toggle& toggle) {
  for (const Ref<Toggle>& t : toggles_) {
    if (t.get() == &toggle) return;
  }
  toggles_.push_back(Ref<Toggle>(&toggle));
}

void ToggleGroup::Unregister(Toggle& toggle) {
  // Also drops entries whose toggle no longer exists.
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return t.get() == &toggle || !t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& t : toggles_) {
    if (Toggle* toggle = t.get()) out.push_back(toggle);
  }
  return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& on) {
  // A copy: a listener may enable or disable toggles of this group.
  for (Toggle* t : toggles()) {
    if (t != &on) t->SetIsOn(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

// Ignores allowSwitchOff, which only limits clicks; toggles already off return early and tell
// nobody.
void ToggleGroup::SetAllTogglesOff() {
  for (Toggle* t : toggles()) t->SetIsOn(false);
}

}  // namespace cd
