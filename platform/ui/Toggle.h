#pragma once
// An on/off switch. A click flips it (within its group's rules); every change
// calls the listeners added in code and then the operation bound in the scene
// data with the new value (target object, component type, operation taking a
// bool). The `graphic` object (a check mark) is shown while the toggle is on.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/EventSystem.h"

namespace cd {

class ToggleGroup;

class Toggle : public Component, public IPointerClickHandler {
  CD_COMPONENT(Toggle)
 public:
  bool isOn() const { return isOn_; }
  /// Changes the value; when it changes, the group switches the others off,
  /// then the listeners and the bound operation are told.
  void SetIsOn(bool value);
  /// Changes the value and the check mark only: no group, no listeners.
  void SetIsOnWithoutNotify(bool value);

  bool interactable = true;
  Ref<ToggleGroup> group;
  Ref<GameObject> graphic;
  Ref<GameObject> target;
  std::string component;
  std::string method;

  /// Returns a token for RemoveListener.
  int AddListener(std::function<void(bool)> listener);
  void RemoveListener(int token);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnPointerClick(const PointerEventData& event) override;

 private:
  void ShowGraphic();

  struct Listener {
    int token;
    std::function<void(bool)> call;
  };
  bool isOn_ = false;
  std::vector<Listener> listeners_;
  int nextToken_ = 1;
};

}  // namespace cd
