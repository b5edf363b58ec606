#pragma once
// How one stored field type is read from scene data, copied when an object is
// spawned from a template, and shown in the console inspector. A component
// declares its fields once (ComponentType.h); this is the per-type half.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/DataNode.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace cd {

/// What a field reader needs from the scene loader: error reporting with
/// positions, and references that resolve once every object of the file exists.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  /// Records a data error at the node (the loader adds object, component, field).
  virtual void Fail(const DataNode& at, const std::string& reason) = 0;
  /// An object reference: an id of this file, "INSTANCE/ID" into a prefab
  /// instance, {prefab: PATH} for a template asset, or null.
  virtual void ObjectRef(const DataNode& node, std::function<void(GameObject*)> assign) = 0;
  /// A component reference: the id of a component of the wanted kind, or of
  /// an object that carries one (its first).
  virtual void ComponentRef(const DataNode& node, const std::string& kindName, std::function<Component*(Object*)> pick,
                            std::function<void(Component*)> assign) = 0;
  virtual std::shared_ptr<Asset> AssetPath(const DataNode& node, std::type_index kind) = 0;
};

/// Maps objects of a copied subtree to their copies.
class CloneMap {
 public:
  virtual ~CloneMap() = default;
  /// The copy of the object with this id, or nullptr if it was not copied.
  virtual Object* Map(ObjectId id) const = 0;
};

namespace fields {
bool ReadBool(const DataNode& n, bool& out, FieldReader& r);
bool ReadInt(const DataNode& n, int& out, FieldReader& r);
bool ReadFloat(const DataNode& n, float& out, FieldReader& r);
bool ReadString(const DataNode& n, std::string& out, FieldReader& r);
bool ReadVector2(const DataNode& n, Vector2& out, FieldReader& r);
bool ReadVector3(const DataNode& n, Vector3& out, FieldReader& r);
bool ReadColor(const DataNode& n, Color& out, FieldReader& r);
/// Euler angles in degrees, [x, y, z].
bool ReadRotation(const DataNode& n, Quaternion& out, FieldReader& r);
/// Visits every element of a sequence; fails on anything else.
bool ReadSequence(const DataNode& n, FieldReader& r, const std::function<void(std::size_t, const DataNode&)>& element,
                  std::size_t* size);
/// One member of a record stored as a map: its key and how its value is read.
struct RecordMember {
  const char* key;
  std::function<void(const DataNode&)> read;
};
/// Reads a map whose keys name members of a record (a pool description, say).
/// A key that names no member fails; a member left out keeps its value.
bool ReadRecord(const DataNode& n, FieldReader& r, std::initializer_list<RecordMember> members);
std::string ShowFloat(float v);
/// "(a, b, c)". Built by appending: g++ 12 misreports operator+ chains with -Wrestrict.
std::string ShowFloats(std::initializer_list<float> values);
std::string ShowObject(const Object* o);
}  // namespace fields

template <class T, class Enable = void>
struct FieldTraits;  // no default: an unsupported field type fails to compile

template <>
struct FieldTraits<bool> {
  static const char* Name() { return "bool"; }
  static void Read(const DataNode& n, bool& v, FieldReader& r) { fields::ReadBool(n, v, r); }
  static void Copy(bool& d, const bool& s, const CloneMap&) { d = s; }
  static std::string Show(const bool& v) { return v ? "true" : "false"; }
};

template <>
struct FieldTraits<int> {
  static const char* Name() { return "int"; }
  static void Read(const DataNode& n, int& v, FieldReader& r) { fields::ReadInt(n, v, r); }
  static void Copy(int& d, const int& s, const CloneMap&) { d = s; }
  static std::string Show(const int& v) { return std::to_string(v); }
};

template <>
struct FieldTraits<float> {
  static const char* Name() { return "float"; }
  static void Read(const DataNode& n, float& v, FieldReader& r) { fields::ReadFloat(n, v, r); }
  static void Copy(float& d, const float& s, const CloneMap&) { d = s; }
  static std::string Show(const float& v) { return fields::ShowFloat(v); }
};

template <>
struct FieldTraits<std::string> {
  static const char* Name() { return "string"; }
  static void Read(const DataNode& n, std::string& v, FieldReader& r) { fields::ReadString(n, v, r); }
  static void Copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
  static std::string Show(const std::string& v) { return v; }
};

template <>
struct FieldTraits<Vector2> {
  static const char* Name() { return "Vector2"; }
  static void Read(const DataNode& n, Vector2& v, FieldReader& r) { fields::ReadVector2(n, v, r); }
  static void Copy(Vector2& d, const Vector2& s, const CloneMap&) { d = s; }
  static std::string Show(const Vector2& v) { return fields::ShowFloats({v.x, v.y}); }
};

template <>
struct FieldTraits<Vector3> {
  static const char* Name() { return "Vector3"; }
  static void Read(const DataNode& n, Vector3& v, FieldReader& r) { fields::ReadVector3(n, v, r); }
  static void Copy(Vector3& d, const Vector3& s, const CloneMap&) { d = s; }
  static std::string Show(const Vector3& v) { return fields::ShowFloats({v.x, v.y, v.z}); }
};

template <>
struct FieldTraits<Color> {
  static const char* Name() { return "colour"; }
  static void Read(const DataNode& n, Color& v, FieldReader& r) { fields::ReadColor(n, v, r); }
  static void Copy(Color& d, const Color& s, const CloneMap&) { d = s; }
  static std::string Show(const Color& v) { return fields::ShowFloats({v.r, v.g, v.b, v.a}); }
};

template <>
struct FieldTraits<Quaternion> {
  static const char* Name() { return "rotation"; }
  static void Read(const DataNode& n, Quaternion& v, FieldReader& r) { fields::ReadRotation(n, v, r); }
  static void Copy(Quaternion& d, const Quaternion& s, const CloneMap&) { d = s; }
  static std::string Show(const Quaternion& v) { return FieldTraits<Vector3>::Show(v.eulerAngles()); }
};

/// References to objects or components. Copies that point inside the copied
/// subtree are remapped to the copy.
template <class T>
struct FieldTraits<Ref<T>> {
  static const char* Name() { return std::is_same_v<T, GameObject> ? "object reference" : "component reference"; }
  static void Read(const DataNode& n, Ref<T>& v, FieldReader& r) {
    if constexpr (std::is_same_v<T, GameObject>) {
      r.ObjectRef(n, [&v](GameObject* go) { v = Ref<T>(go); });
    } else {
      r.ComponentRef(
          n, T::StaticType().name(),
          [](Object* o) -> Component* {
            if (auto* go = dynamic_cast<GameObject*>(o)) return go->template GetComponent<T>();
            return dynamic_cast<T*>(o);
          },
          [&v](Component* c) { v = Ref<T>(static_cast<T*>(c)); });
    }
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap& map) {
    if (Object* copy = map.Map(s.id())) {
      d = Ref<T>(static_cast<T*>(copy));
    } else {
      d = s;
    }
  }
  static std::string Show(const Ref<T>& v) { return fields::ShowObject(v.get()); }
};

/// Shared assets by path.
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static const char* Name() { return "asset path"; }
  static void Read(const DataNode& n, std::shared_ptr<T>& v, FieldReader& r) {
    v = std::static_pointer_cast<T>(r.AssetPath(n, typeid(T)));
  }
  static void Copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, const CloneMap&) { d = s; }
  static std::string Show(const std::shared_ptr<T>& v) { return v ? v->path() : std::string("none"); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static const char* Name() { return "list"; }
  static void Read(const DataNode& n, std::vector<T>& v, FieldReader& r) {
    std::size_t size = 0;
    // Size first: deferred references keep pointers to the elements.
    if (!fields::ReadSequence(n, r, nullptr, &size)) return;
    v.clear();
    v.resize(size);
    fields::ReadSequence(
        n, r, [&](std::size_t i, const DataNode& e) { FieldTraits<T>::Read(e, v[i], r); }, nullptr);
  }
  static void Copy(std::vector<T>& d, const std::vector<T>& s, const CloneMap& map) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], map);
  }
  static std::string Show(const std::vector<T>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + FieldTraits<T>::Show(v[i]);
    return out + "]";
  }
};

}  // namespace cd
