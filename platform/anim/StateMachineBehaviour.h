#pragma once
// State behaviours: small objects attached to a state of an animator
// controller asset, told when the animator enters, stays in and leaves that
// state. Each animator gets its own copies of the behaviours of its controller.
//
//   // runners/AnimationSetBool.h
//   class AnimationSetBool : public cd::StateMachineBehaviour {
//     CD_STATE_BEHAVIOUR(AnimationSetBool)
//    public:
//     std::string m_boolName;
//     void OnStateEnter(cd::Animator& animator, const cd::AnimatorStateInfo& state) override;
//   };
//   // runners/AnimationSetBool.cpp
//   CD_REGISTER_STATE_BEHAVIOUR(AnimationSetBool)
//   void AnimationSetBool::Describe(cd::BehaviourBuilder<AnimationSetBool>& t) {
//     t.Field("m_boolName", &AnimationSetBool::m_boolName);
//   }
//
// In the controller file a behaviour is written under its state as
//   behaviours: [{type: AnimationSetBool, m_boolName: Climbing}]

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Fields.h"

namespace cd {

class Animator;
class BehaviourType;
template <class T>
class BehaviourBuilder;

/// What a behaviour is told about the state it is attached to.
struct AnimatorStateInfo {
  std::string_view name;
  float time = 0.0f;            // seconds since the state was entered (unwrapped)
  float normalizedTime = 0.0f;  // time / clip length (1 = one pass of the clip)
  float length = 0.0f;          // clip length in seconds (0 without a clip)
};

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual const BehaviourType& type() const = 0;

  /// The animator has entered the state (also the default state on its first frame).
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
  /// Once per animated frame while the state is current.
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
  /// The animator has left the state.
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

/// One stored field of a behaviour type, read from the controller file.
class BehaviourField {
 public:
  BehaviourField(std::string name, std::string typeName) : name_(std::move(name)), typeName_(std::move(typeName)) {}
  virtual ~BehaviourField() = default;
  const std::string& name() const { return name_; }
  const std::string& typeName() const { return typeName_; }
  virtual void Read(StateMachineBehaviour& b, const DataNode& node, FieldReader& r) const = 0;
  virtual std::string Show(const StateMachineBehaviour& b) const = 0;

 private:
  std::string name_;
  std::string typeName_;
};

class BehaviourType {
 public:
  const std::string& name() const { return name_; }
  std::unique_ptr<StateMachineBehaviour> Create() const { return factory_(); }
  std::unique_ptr<StateMachineBehaviour> Clone(const StateMachineBehaviour& original) const { return clone_(original); }
  const std::vector<std::unique_ptr<BehaviourField>>& fields() const { return fields_; }
  const BehaviourField* FindField(std::string_view name) const;

 private:
  template <class T>
  friend class BehaviourBuilder;
  friend class BehaviourRegistry;

  std::string name_;
  std::unique_ptr<StateMachineBehaviour> (*factory_)() = nullptr;
  std::unique_ptr<StateMachineBehaviour> (*clone_)(const StateMachineBehaviour&) = nullptr;
  std::vector<std::unique_ptr<BehaviourField>> fields_;
};

class BehaviourRegistry {
 public:
  static const BehaviourType* Find(std::string_view name);
  static std::vector<const BehaviourType*> All();

  template <class T>
  static const BehaviourType& Register(const char* name);

 private:
  static BehaviourType& Add(const char* name);
};

namespace detail {

template <class T, class M>
class BehaviourMemberField final : public BehaviourField {
 public:
  BehaviourMemberField(std::string name, M T::*member)
      : BehaviourField(std::move(name), FieldTraits<M>::Name()), member_(member) {}
  void Read(StateMachineBehaviour& b, const DataNode& node, FieldReader& r) const override {
    FieldTraits<M>::Read(node, static_cast<T&>(b).*member_, r);
  }
  std::string Show(const StateMachineBehaviour& b) const override {
    return FieldTraits<M>::Show(static_cast<const T&>(b).*member_);
  }

 private:
  M T::*member_;
};

}  // namespace detail

template <class T>
class BehaviourBuilder {
 public:
  explicit BehaviourBuilder(BehaviourType& type) : type_(type) {}

  /// Plain values only (bool, int, float, text, vectors, colours): a
  /// controller asset is shared by many objects and cannot refer to one.
  template <class M>
  BehaviourBuilder& Field(const char* name, M T::*member) {
    type_.fields_.push_back(std::make_unique<detail::BehaviourMemberField<T, M>>(name, member));
    return *this;
  }

 private:
  BehaviourType& type_;
};

template <class T>
const BehaviourType& BehaviourRegistry::Register(const char* name) {
  static_assert(std::is_base_of_v<StateMachineBehaviour, T> && std::is_copy_constructible_v<T>);
  BehaviourType& type = Add(name);
  type.factory_ = [] { return std::unique_ptr<StateMachineBehaviour>(new T()); };
  type.clone_ = [](const StateMachineBehaviour& original) {
    return std::unique_ptr<StateMachineBehaviour>(new T(static_cast<const T&>(original)));
  };
  BehaviourBuilder<T> builder(type);
  T::Describe(builder);
  return type;
}

}  // namespace cd

/// Declares a behaviour's registration hooks; put it first in the class body.
#define CD_STATE_BEHAVIOUR(T)                                               \
 public:                                                                    \
  static const ::cd::BehaviourType& StaticType();                           \
  const ::cd::BehaviourType& type() const override { return StaticType(); } \
  static void Describe(::cd::BehaviourBuilder<T>& t);                       \
                                                                            \
 private:

/// Defines T::StaticType() and registers T under its class name.
#define CD_REGISTER_STATE_BEHAVIOUR(T)                                                 \
  const ::cd::BehaviourType& T::StaticType() {                                         \
    static const ::cd::BehaviourType& type = ::cd::BehaviourRegistry::Register<T>(#T); \
    return type;                                                                       \
  }                                                                                    \
  namespace {                                                                          \
  [[maybe_unused]] const bool cd_behaviour_registered_##T = (T::StaticType(), true);   \
  }
