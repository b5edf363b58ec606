#pragma once
// A button: a click calls a public operation of a component named in the scene
// data: the target object, the component type on it, the operation and an
// optional argument written as text ("true", "1", "0.5", "Next"). The text is
// read as the operation's argument type.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/EventSystem.h"

namespace cd {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
  CD_COMPONENT(Button)
 public:
  bool interactable = true;
  /// Calls the listeners and the bound operation, as a click does (nothing
  /// when not interactable). Unknown operations are reported in the log,
  /// not thrown.
  void Click();

  Ref<GameObject> target;
  std::string component;
  std::string method;
  std::string argument;
  /// Played on every click ("" for none).
  std::string clickSound = "click";

  /// Listeners in code, called on every click before the bound operation.
  /// Returns a token for RemoveListener.
  int AddListener(std::function<void()> listener);
  void RemoveListener(int token);

  /// Held down by the pointer (the face is drawn darker).
  bool pressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void OnPointerClick(const PointerEventData& event) override;
  void OnDisable() override;

 private:
  struct Listener {
    int token;
    std::function<void()> call;
  };
  std::vector<Listener> listeners_;
  int nextToken_ = 1;
  bool pressed_ = false;
  bool ownPress_ = false;       // the pointer went down on this button and is not up yet
  bool releasedPress_ = false;  // the pointer up just now ended a press of this button
};

}  // namespace cd
