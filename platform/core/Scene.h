#pragma once
// A scene owns its game objects; an object owns its components.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"

namespace cd {

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

  /// A new root object, active, at the origin. While the scene is being
  /// loaded its components are not awoken until the load completes.
  GameObject* CreateObject(std::string name);
  /// Every object in creation order (roots and children alike).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> roots() const;

  /// True between the loader's first object and Activate().
  bool loading() const { return loading_; }
  void BeginLoading() { loading_ = true; }
  /// Ends loading without the awakening pass (the caller awakens what it built).
  void EndLoadingQuietly() { loading_ = false; }
  /// Ends loading: awakens and enables every active object, in creation order.
  void Activate();

  /// The enabled components of active objects whose class overrides one
  /// per-frame callback, in the order of objects() and of each object's
  /// components, with where each and its object sit; kept between frames and
  /// made again after structureVersion() changed. A component enabled or
  /// disabled in between, or whose object is switched on or off, comes to or
  /// leaves its place at once (framedEdits() changes), so a sleeping
  /// component or a switched-off object costs the frame nothing.
  struct Framed {
    Component* component;
    GameObject* object;
    std::size_t index;           // of the object in objects()
    std::size_t componentIndex;  // of the component in the object's components()
  };
  const std::vector<Framed>& framedComponents(GameObject::FrameCallback callback);
  /// Changes whenever objects() does, or a component with per-frame callbacks
  /// comes to or leaves one of them.
  std::uint64_t structureVersion() const { return version_; }
  /// Changes whenever a component comes to or leaves the current lists
  /// without a structure change.
  std::uint64_t framedEdits() const { return framedEdits_; }
  /// The place in the callback's list of the first component after `after`
  /// in scene order (where a walk that just called `after` goes on).
  std::size_t FramedAfter(GameObject::FrameCallback callback, const Framed& after) const;

  /// Destroys the objects and components whose destroy was requested (the
  /// frame loop's end-of-frame step); returns how many went.
  std::size_t Sweep();

  /// Invariant of the per-callback lists, checked in builds with asserts
  /// (nothing in release): while the lists are current, each entry is the
  /// component at its place among its object's components (so none is freed
  /// or moved), the entries are in scene order, every enabled component of
  /// an active object whose class has the callback is listed and no other,
  /// and its object notes the callback (frameCallbacks()).
  void CheckFramedLists() const {
    if constexpr (kChecksInvariants) CheckFramedListsNow();
  }

  // Scene queries. Searches walk the whole scene: use them at start-up and
  // on button presses, not every frame.
  GameObject* FindActiveByName(std::string_view name) const;
  std::vector<GameObject*> FindActiveWithTag(std::string_view tag) const;
  /// The first object FindActiveWithTag would list, without making the list.
  GameObject* FindFirstActiveWithTag(std::string_view tag) const;
  template <class T>
  T* FindFirst(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Lifecycle;
  friend class SceneManager;

  GameObject* Adopt(std::unique_ptr<GameObject> object);
  void CheckFramedListsNow() const;
  /// Puts c on, or takes it off, the current lists after its enabled flag or
  /// its object's activity changed; the second does so for each of go's.
  void Relist(Component& c);
  void Relist(GameObject& go);
  std::unique_ptr<GameObject> Release(GameObject* object);
  void StructureChanged() { ++version_; }

  std::uint64_t version_ = 0;
  std::uint64_t framedVersion_ = ~std::uint64_t{0};
  std::uint64_t framedEdits_ = 0;
  std::vector<Framed> framed_[3];  // FixedUpdate, Update, LateUpdate

  std::string name_;
  int buildIndex_;
  bool loading_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

template <class T>
T* Scene::FindFirst(bool includeInactive) const {
  for (const auto& go : objects_) {
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components()) {
      if (T* t = includeInactive ? detail::FindableAs<T>(c.get()) : detail::EnabledAs<T>(c.get())) return t;
    }
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& go : objects_) {
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components()) {
      if (T* t = includeInactive ? detail::FindableAs<T>(c.get()) : detail::EnabledAs<T>(c.get())) out.push_back(t);
    }
  }
  return out;
}

}  // namespace cd
