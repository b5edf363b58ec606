/*
 * Turns the names in a Binding into a call: Resolve finds the live component and its operation,
 * the argument is parsed or passed on as it is, and Call invokes it. Each step that fails logs one
 * message through Report and ends the attempt. The two CallBound overloads differ only in where
 * the argument comes from.
 */
#include "platform/ui/detail/Binding.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd::ui {
namespace {

void Report(const Component& control, const std::string& problem) {
  Log::Error(control.typeName() + " on '" + control.gameObject()->name() + "': " + problem);
}

// Empty text counts as false, 0 or 0.0 for the value kinds. On failure it returns false and leaves
// out unchanged.
bool ParseArgument(const std::string& text, ArgKind kind, MethodArg& out) {
  switch (kind) {
    case ArgKind::None: out = std::monostate{}; return true;
    case ArgKind::String: out = text; return true;
    case ArgKind::Bool:
      if (text.empty() || text == "false" || text == "False" || text == "0") out = false;
      else if (text == "true" || text == "True" || text == "1") out = true;
      else return false;
      return true;
    case ArgKind::Int: {
      if (text.empty()) {
        out = 0;
        return true;
      }
      // strtol sets errno on overflow but does not clear it on success, so an older error would
      // otherwise reject good text.
      errno = 0;
      char* end = nullptr;
      long v = std::strtol(text.c_str(), &end, 10);
      // The whole text must be used up: "12" passes, while "12a" stops at the "a" and "3.5" at the
      // point, so both fail. The range test matters where long is wider than 32 bits.
      if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
      out = static_cast<int>(v);
      return true;
    }
    case ArgKind::Float: {
      if (text.empty()) {
        out = 0.0f;
        return true;
      }
      errno = 0;
      char* end = nullptr;
      float v = std::strtof(text.c_str(), &end);
      if (errno || *end) return false;
      out = v;
      return true;
    }
  }
  return false;
}

const char* KindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "nothing";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "a whole number";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "text";
  }
  return "?";
}

// The component and operation the binding names, or nullptr after reporting.
Component* Resolve(const Component& control, const Binding& b, const MethodInfo*& method) {
  GameObject* target = b.target.get();
  if (!target) {
    // An empty id means no target was ever named; otherwise one was named but can no longer be
    // found.
    Report(control, b.target.id().empty() ? "no target object for '" + b.method + "'"
                                          : "the target object of '" + b.method + "' is gone");
    return nullptr;
  }
  const ComponentType* type = ComponentRegistry::Find(b.component);
  if (!type) {
    Report(control, "no component type '" + b.component + "' (for '" + b.method + "')");
    return nullptr;
  }
  Component* found = nullptr;
  for (const auto& c : target->components()) {
    // Matches the exact type descriptor and passes over components already waiting to be
    // destroyed; the first match wins.
    if (&c->type() == type && !c->destroyRequested()) {
      found = c.get();
      break;
    }
  }
  if (!found) {
    Report(control, "object '" + target->name() + "' has no " + b.component + " (for '" + b.method + "')");
    return nullptr;
  }
  method = type->FindMethod(b.method);
  if (!method) {
    Report(control, b.component + " has no public operation '" + b.method + "'");
    return nullptr;
  }
  return found;
}

void Call(const Component& control, Component& c, const Binding& b, const MethodArg& arg) {
  SafeCall(c, b.method.c_str(), [&] {
    // Invoke returning false is reported as an argument mismatch, under the control's name rather
    // than the target's.
    if (!c.type().Invoke(c, b.method, arg)) {
      Report(control, b.component + "." + b.method + " does not take this argument");
    }
  });
}

}  // namespace

void CallBound(const Component& control, const Binding& b, const std::string& argumentText) {
  if (b.method.empty()) return;  // nothing bound
  const MethodInfo* method = nullptr;
  Component* c = Resolve(control, b, method);
  if (!c) return;
  MethodArg arg;
  // Parsed only after Resolve, because the operation found decides how the text is read.
  if (!ParseArgument(argumentText, method->arg, arg)) {
    Report(control, b.component + "." + b.method + " takes " + KindName(method->arg) + ", not '" + argumentText + "'");
    return;
  }
  Call(control, *c, b, arg);
}

// No parsing here: a value of an unsuitable kind shows up when Invoke refuses it.
void CallBound(const Component& control, const Binding& b, const MethodArg& value) {
  if (b.method.empty()) return;
  const MethodInfo* method = nullptr;
  Component* c = Resolve(control, b, method);
  if (c) Call(control, *c, b, value);
}

}  // namespace cd::ui
