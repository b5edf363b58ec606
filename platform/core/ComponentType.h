#pragma once
// The one declaration of a component's stored fields and public operations.
// The scene loader, the scene checker, spawning from templates and the
// console's inspector all read it.
//
//   // MoveHero.h
//   class MoveHero : public cd::Component {
//     CD_COMPONENT(MoveHero)
//    public:
//     float forvardSpeed = 0;
//     void OnCheckGround();
//   };
//   // MoveHero.cpp
//   CD_REGISTER_COMPONENT(MoveHero)
//   void MoveHero::Describe(cd::TypeBuilder<MoveHero>& t) {
//     t.Field("forvardSpeed", &MoveHero::forvardSpeed)
//      .Method("OnCheckGround", &MoveHero::OnCheckGround);
//   }

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MethodArg.h"

namespace cd {

/// One stored field of a component type.
class FieldInfo {
 public:
  FieldInfo(std::string name, std::string typeName) : name_(std::move(name)), typeName_(std::move(typeName)) {}
  virtual ~FieldInfo() = default;
  const std::string& name() const { return name_; }
  /// For messages: "float", "object reference", "one of Top, Right, ...".
  const std::string& typeName() const { return typeName_; }
  virtual void Read(Component& c, const DataNode& node, FieldReader& r) const = 0;
  virtual void Copy(Component& dst, const Component& src, const CloneMap& map) const = 0;
  virtual std::string Show(const Component& c) const = 0;

 private:
  std::string name_;
  std::string typeName_;
};

/// A public operation that UI bindings and animation events call by name.
struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const MethodArg&)> call;
};

class ComponentType {
 public:
  const std::string& name() const { return name_; }
  std::unique_ptr<Component> Create() const { return factory_(); }
  const std::vector<std::unique_ptr<FieldInfo>>& fields() const { return fields_; }
  const std::vector<MethodInfo>& methods() const { return methods_; }
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  /// Calls an operation; false when the name is unknown or the argument is of
  /// the wrong kind (the argument is converted between bool, int and float).
  bool Invoke(Component& c, std::string_view method, const MethodArg& arg) const;

  /// Whether the class overrides the per-frame callbacks: the frame loop
  /// skips the others, so an empty Update costs nothing.
  bool hasUpdate() const { return hasUpdate_; }
  bool hasFixedUpdate() const { return hasFixedUpdate_; }
  bool hasLateUpdate() const { return hasLateUpdate_; }

 private:
  bool hasUpdate_ = true;
  bool hasFixedUpdate_ = true;
  bool hasLateUpdate_ = true;
  template <class T>
  friend class TypeBuilder;
  friend class ComponentRegistry;

  std::string name_;
  std::function<std::unique_ptr<Component>()> factory_;
  std::vector<std::unique_ptr<FieldInfo>> fields_;
  std::vector<MethodInfo> methods_;
};

class ComponentRegistry {
 public:
  static const ComponentType* Find(std::string_view name);
  static std::vector<const ComponentType*> All();

  template <class T>
  static const ComponentType& Register(const char* name);

 private:
  static ComponentType& Add(const char* name, std::function<std::unique_ptr<Component>()> factory);
};

namespace detail {

template <class T, class M, class C>
class MemberField : public FieldInfo {
 public:
  MemberField(std::string name, M C::*member) : FieldInfo(std::move(name), FieldTraits<M>::Name()), member_(member) {}
  void Read(Component& c, const DataNode& node, FieldReader& r) const override {
    FieldTraits<M>::Read(node, static_cast<T&>(c).*member_, r);
  }
  void Copy(Component& dst, const Component& src, const CloneMap& map) const override {
    FieldTraits<M>::Copy(static_cast<T&>(dst).*member_, static_cast<const T&>(src).*member_, map);
  }
  std::string Show(const Component& c) const override {
    return FieldTraits<M>::Show(static_cast<const T&>(c).*member_);
  }

 private:
  M C::*member_;
};

// A number that only makes sense within a range (a capsule's axis, 0 to 2):
// a value outside it is a data error, and the field keeps its old value.
template <class T, class M, class C>
class RangeField final : public MemberField<T, M, C> {
 public:
  RangeField(std::string name, M C::*member, M lo, M hi)
      : MemberField<T, M, C>(std::move(name), member), member_(member), lo_(lo), hi_(hi) {}
  void Read(Component& c, const DataNode& node, FieldReader& r) const override {
    M value = static_cast<T&>(c).*member_;
    FieldTraits<M>::Read(node, value, r);
    if (value >= lo_ && value <= hi_) {
      static_cast<T&>(c).*member_ = value;
    } else {
      r.Fail(node, "expected " + FieldTraits<M>::Show(lo_) + " to " + FieldTraits<M>::Show(hi_) + ", found " +
                       FieldTraits<M>::Show(value));
    }
  }

 private:
  M C::*member_;
  M lo_, hi_;
};

bool ReadEnum(const DataNode& n, const std::vector<std::string>& names, int& out, FieldReader& r);
std::string EnumTypeName(const std::vector<std::string>& names);
std::string ShowEnum(const std::vector<std::string>& names, int value);

template <class T, class E, class C>
class EnumField final : public FieldInfo {
 public:
  EnumField(std::string name, E C::*member, std::vector<std::string> names)
      : FieldInfo(std::move(name), EnumTypeName(names)), member_(member), names_(std::move(names)) {}
  void Read(Component& c, const DataNode& node, FieldReader& r) const override {
    int value = static_cast<int>(static_cast<T&>(c).*member_);
    if (ReadEnum(node, names_, value, r)) static_cast<T&>(c).*member_ = static_cast<E>(value);
  }
  void Copy(Component& dst, const Component& src, const CloneMap&) const override {
    static_cast<T&>(dst).*member_ = static_cast<const T&>(src).*member_;
  }
  std::string Show(const Component& c) const override {
    return ShowEnum(names_, static_cast<int>(static_cast<const T&>(c).*member_));
  }

 private:
  E C::*member_;
  std::vector<std::string> names_;
};

template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
  else static_assert(sizeof(A) == 0, "operations take no argument or one bool, int, float or string");
}

template <class A>
std::decay_t<A> ArgAs(const MethodArg& arg) {
  return std::get<std::decay_t<A>>(arg);
}

}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <class M, class C>
  TypeBuilder& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    type_.fields_.push_back(std::make_unique<detail::MemberField<T, M, C>>(name, member));
    return *this;
  }

  /// A number field whose value must lie within lo..hi (bounds included).
  template <class M, class C>
  TypeBuilder& Field(const char* name, M C::*member, M lo, M hi) {
    static_assert(std::is_base_of_v<C, T> && std::is_arithmetic_v<M>);
    type_.fields_.push_back(std::make_unique<detail::RangeField<T, M, C>>(name, member, lo, hi));
    return *this;
  }

  /// An enumeration stored by name (or by number; numbers outside the names
  /// are kept as they are).
  template <class E, class C>
  TypeBuilder& Enum(const char* name, E C::*member, std::vector<std::string> names) {
    static_assert(std::is_enum_v<E> && std::is_base_of_v<C, T>);
    type_.fields_.push_back(std::make_unique<detail::EnumField<T, E, C>>(name, member, std::move(names)));
    return *this;
  }

  template <class C>
  TypeBuilder& Method(const char* name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    type_.methods_.push_back(
        {name, ArgKind::None, [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

  template <class C, class A>
  TypeBuilder& Method(const char* name, void (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    type_.methods_.push_back({name, detail::ArgKindOf<A>(), [fn](Component& c, const MethodArg& arg) {
                                (static_cast<T&>(c).*fn)(detail::ArgAs<A>(arg));
                              }});
    return *this;
  }

 private:
  ComponentType& type_;
};

template <class T>
const ComponentType& ComponentRegistry::Register(const char* name) {
  ComponentType& type = Add(name, [] { return std::unique_ptr<Component>(new T()); });
  // &T::Update names Component's own member unless T or a base between them
  // declares one.
  using Callback = void (Component::*)();
  type.hasUpdate_ = !std::is_same_v<decltype(&T::Update), Callback>;
  type.hasFixedUpdate_ = !std::is_same_v<decltype(&T::FixedUpdate), Callback>;
  type.hasLateUpdate_ = !std::is_same_v<decltype(&T::LateUpdate), Callback>;
  TypeBuilder<T> builder(type);
  T::Describe(builder);
  return type;
}

}  // namespace cd

/// Defines T::StaticType() and registers T under its class name.
#define CD_REGISTER_COMPONENT(T) CD_REGISTER_COMPONENT_AS(T, T, #T)
/// For classes inside a namespace: ID is a plain identifier, NAME the
/// registered (scene data) name.
#define CD_REGISTER_COMPONENT_AS(T, ID, NAME)                                            \
  const ::cd::ComponentType& T::StaticType() {                                           \
    static const ::cd::ComponentType& type = ::cd::ComponentRegistry::Register<T>(NAME); \
    return type;                                                                         \
  }                                                                                      \
  namespace {                                                                            \
  [[maybe_unused]] const bool cd_registered_##ID = (T::StaticType(), true);              \
  }
