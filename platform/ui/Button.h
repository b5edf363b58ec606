#pragma once
// A button: a click calls a public operation of a component named in the scene
// data: the target object, the component type on it, the operation and an
// optional argument written as text ("true", "1", "0.5", "Next").

#include <string>

#include "platform/core/Component.h"

namespace cd {

class Button : public Component {
  CD_COMPONENT(Button)
 public:
  bool interactable = true;
  /// Calls the bound operation, as a click does. Unknown operations are
  /// reported in the log, not thrown.
  void Click();

  Ref<GameObject> target;
  std::string component;
  std::string method;
  std::string argument;
};

}  // namespace cd
