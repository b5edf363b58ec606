#pragma once
// Internal to the UI: calling the operation that a button or toggle names in
// the scene data. Whatever stands in the way (no target, no such component or
// operation, an argument of the wrong kind) is written to the log naming the
// control; nothing is thrown for it.

#include <string>

#include "platform/core/ComponentType.h"

namespace cd::ui {

struct Binding {
  const Ref<GameObject>& target;
  const std::string& component;
  const std::string& method;
};

/// The argument is text, read as the operation's argument type.
void CallBound(const Component& control, const Binding& binding, const std::string& argumentText);
/// The argument is a value, converted between bool, int and float as needed.
void CallBound(const Component& control, const Binding& binding, const MethodArg& value);

}  // namespace cd::ui
