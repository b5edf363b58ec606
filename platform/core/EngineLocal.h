#pragma once
// Engine-local state: one copy per run (RunState.h), for a service's own state
// struct and the `Instance` of a game singleton, instead of a `static`.

#include <cstddef>

#include "platform/core/Object.h"
#include "platform/core/RunState.h"

namespace cd {

/// The current engine's T, value-initialised on first use and destroyed with
/// the engine. One T per engine: for a service's own state struct.
template <class T>
T& EngineLocal() {
  static const std::size_t slot = RunState::NewSlot();
  return RunState::Current().Get<T>(slot);
}

/// The `Instance` of a game singleton: reads and writes like a Ref<T>, with one
/// target per engine. A singleton of one engine is never seen by another.
template <class T>
class InstanceRef {
 public:
  InstanceRef() : slot_(RunState::NewSlot()) {}
  InstanceRef(const InstanceRef&) = delete;

  InstanceRef& operator=(Ref<T> target) {
    ref() = target;
    return *this;
  }
  InstanceRef& operator=(T* target) { return *this = Ref<T>(target); }
  operator Ref<T>() const { return ref(); }

  T* get() const { return ref().get(); }
  T* operator->() const { return ref().operator->(); }
  T& operator*() const { return *ref(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { ref().reset(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Ref<T>& other) const { return ref() == other; }

 private:
  Ref<T>& ref() const { return RunState::Current().Get<Ref<T>>(slot_); }

  const std::size_t slot_;
};

}  // namespace cd
