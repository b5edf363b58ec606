#pragma once
// Every engine object (game objects and components) has a generational id.
// References hold the id, not a pointer: once the object is gone the id no
// longer resolves, so a reference reads as empty and never dangles.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/RunState.h"

namespace cd {

struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0: the empty id

  constexpr bool empty() const { return generation == 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  /// The live object with this id, or nullptr.
  static Object* Resolve(ObjectId id);
  /// Number of live engine objects (tests and the memory readout use it).
  static std::size_t LiveCount();

 protected:
  Object();

 private:
  ObjectId id_;
  std::string name_;
};

inline Object* Object::Resolve(ObjectId id) {
  // The empty id needs no test of its own: slot 0 is never handed out, and
  // no slot's generation is 0.
  const std::vector<detail::ObjectSlot>& slots = RunState::CurrentObjects().slots;
  if (id.index >= slots.size()) return nullptr;
  const detail::ObjectSlot& slot = slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

[[noreturn]] void ThrowMissingReference(std::string_view what);

/// A weak, typed reference to an engine object. Reads as empty once the
/// target is destroyed; using an empty reference through -> or * raises
/// MissingReferenceError. T may be incomplete where the reference is declared.
template <class T>
class Ref {
 public:
  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}

  /// The target, or nullptr when empty.
  T* get() const { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const { return required(); }
  T& operator*() const { return *required(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }

  /// Same target id (two empty references compare equal).
  bool operator==(const Ref& other) const { return id_ == other.id_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* required() const {
    T* p = get();
    if (!p) ThrowMissingReference("a reference whose target is missing was used");
    return p;
  }

  ObjectId id_;
};

}  // namespace cd
