#pragma once
// Game objects: a node of the scene tree with a transform, an active flag,
// a name and tag, and its components. The transform lives on the object.
// Component.h includes this header, not the other way round: code that only
// places, parents or finds objects needs no component.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace cd {

class Component;
class GameObject;
class ComponentType;
class Scene;

enum class Space { Self, World };

/// Told at once when an object it listens to changes its own local placement
/// (moved, turned, scaled or re-parented), so that what follows a few objects
/// can sleep until they move instead of looking every frame.
class PlacementListener {
 public:
  virtual void PlacementChanged(GameObject& moved) = 0;

 protected:
  ~PlacementListener() = default;
};

class GameObject : public Object {
 public:
  ~GameObject() override;

  Scene* scene() const { return scene_; }

  // --- Tag and activity -------------------------------------------------
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  /// Destroy has been requested; the object goes at the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Enables or disables the subtree's components as their activity changes.
  void SetActive(bool active);

  // --- Transform ----------------------------------------------------------
  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void setPosition(Vector3 world);
  Quaternion rotation() const;
  void setRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
  /// Product of the scales up the tree (exact only without skewing rotations).
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const;

  /// Moves by a displacement given in the object's own axes or in world axes.
  void Translate(Vector3 delta, Space space = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
  /// Turns the object so that +z points at target.
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());

  /// Incremented whenever this object's local placement changes; physics uses
  /// it to notice scripted moves of bodies.
  std::uint64_t transformVersion() const { return transformVersion_; }

  /// Placement watching, so that a service need not poll every object it
  /// follows. Each object with a watched object in its subtree (itself
  /// included) whose local placement changes (moved, turned, scaled or
  /// re-parented) is noted once, by id, until the next TakeMovedObjects; moves
  /// of anything else are not noted at all. A watched object has moved when it
  /// or one of its ancestors was noted. Watches are counted: each Watch needs
  /// its Unwatch.
  void WatchPlacement();
  void UnwatchPlacement();
  bool placementWatched() const { return placementWatchers_ > 0; }
  /// This object or a descendant is watched: a walk for watched objects can
  /// skip the subtrees where this is false (animated bones, say).
  bool placementWatchedInSubtree() const { return subtreeWatchers_ > 0; }
  /// Hands out the objects noted since the last call (out is cleared first;
  /// its storage is reused, so a caller keeping out allocates nothing).
  static void TakeMovedObjects(std::vector<ObjectId>& out);
  /// A listener is told of every change of this object's local placement
  /// until it is removed; it must be removed before it goes (adding one twice
  /// tells it twice).
  void AddPlacementListener(PlacementListener* listener);
  void RemovePlacementListener(PlacementListener* listener);

  // --- Hierarchy ----------------------------------------------------------
  GameObject* parent() const { return parent_; }
  /// Re-parents (nullptr: to the scene root). With worldPositionStays the
  /// world placement is kept, else the local values are kept.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* child(int index) const;
  const std::vector<GameObject*>& children() const { return children_; }
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const GameObject* ancestor) const;
  /// The descendant at a '/'-separated path of names, or nullptr.
  GameObject* FindChild(std::string_view path) const;
  /// The descendant named `name`, or nullptr: the children first, then each
  /// child's subtree in turn (how a rig's bones are found by name).
  GameObject* FindDescendant(std::string_view name) const;

  /// Keeps this root object (and its subtree) when another scene is loaded.
  void DontDestroyOnLoad();

  // --- Components ---------------------------------------------------------
  template <class T>
  T* AddComponent();
  /// Adds a component by registered type name; nullptr if the name is unknown.
  Component* AddComponent(const std::string& typeName);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Which per-frame callbacks some component of this object overrides: the
  /// frame loop passes over objects without the one it runs (most objects are
  /// bones, meshes and colliders). Set as components come and never cleared,
  /// so it may over-report, never under-report.
  enum FrameCallback : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
  std::uint8_t frameCallbacks() const { return frameCallbacks_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;

  /// Depth-first walk of this object and its descendants in sibling order.
  template <class F>
  void ForEachInSubtree(F&& visit, bool includeInactive = true);

 private:
  friend class Scene;
  friend class Lifecycle;
  friend class Instantiator;

  explicit GameObject(Scene* scene);
  Component* Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy(bool parentActive);
  void Touch();
  /// Adds to the subtree watch counts of this object and its ancestors.
  void CountSubtreeWatchers(int delta);

  Scene* scene_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  std::uint64_t transformVersion_ = 0;
  int placementWatchers_ = 0;
  int subtreeWatchers_ = 0;         // the watches of this object and its descendants
  std::uint64_t movedNotedIn_ = 0;  // the notice round it was last noted in
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<PlacementListener*> placementListeners_;  // outlives the components, which may be among them
  std::vector<std::unique_ptr<Component>> components_;
  std::uint8_t frameCallbacks_ = 0;
  std::size_t framedIndex_ = 0;  // its place in the scene's objects() when the per-frame lists were made
  void NoteFrameCallbacks(const Component& c);
};

namespace detail {
/// c as a T when a search may find it (not being destroyed), else nullptr;
/// EnabledAs also asks for it to be enabled. Defined in Component.h, which
/// every component class's header includes, so they are there wherever a T is.
template <class T>
T* FindableAs(Component* c);
template <class T>
T* EnabledAs(Component* c);
}  // namespace detail

template <class T>
T* GameObject::AddComponent() {
  return static_cast<T*>(Attach(std::make_unique<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (T* t = detail::FindableAs<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (T* t = detail::FindableAs<T>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (GameObject* child : children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  const_cast<GameObject*>(this)->ForEachInSubtree(
      [&](GameObject* go) {
        for (T* t : go->GetComponents<T>()) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* go = this; go; go = go->parent_) {
    if (T* t = go->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class F>
void GameObject::ForEachInSubtree(F&& visit, bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return;
  visit(this);
  // Index loop: a visitor may add children (they are visited too).
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInSubtree(visit, includeInactive);
}

}  // namespace cd
