#pragma once
// Toggles that exclude each other: switching one on switches the others of
// the group off. Without allowSwitchOff a click cannot switch off the toggle
// that is on (code still can).

#include <vector>

#include "platform/core/Component.h"

namespace cd {

class Toggle;

class ToggleGroup : public Component {
  CD_COMPONENT(ToggleGroup)
 public:
  bool allowSwitchOff = false;

  /// Switches every other toggle of the group off (each one tells its
  /// listeners).
  void NotifyToggleOn(Toggle& toggle);
  bool AnyTogglesOn() const;
  void SetAllTogglesOff();
  /// The enabled toggles of the group, in the order they were enabled.
  std::vector<Toggle*> toggles() const;

  // Called by the toggles as they are enabled and disabled.
  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace cd
