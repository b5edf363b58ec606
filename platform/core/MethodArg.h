#pragma once
// The argument of a component's public operation called by name (a UI
// binding, an animation event): what ComponentType::Invoke takes. Apart from
// ComponentType.h so that data that only carries such an argument (an
// animation clip's events) needs no component class.

#include <string>
#include <variant>

namespace cd {

enum class ArgKind { None, Bool, Int, Float, String };
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

}  // namespace cd
