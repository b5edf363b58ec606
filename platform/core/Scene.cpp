#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  // Free children before parents; nothing is called back here (see Lifecycle::TearDown).
  while (!objects_.empty()) objects_.pop_back();
}

GameObject* Scene::CreateObject(std::string name) {
  auto go = std::unique_ptr<GameObject>(new GameObject(this));
  go->setName(std::move(name));
  return Adopt(std::move(go));
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object) {
  object->scene_ = this;
  StructureChanged();
  objects_.push_back(std::move(object));
  return objects_.back().get();
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
  // Search from the back: recently created objects are destroyed most often.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    if (it->get() == object) {
      std::unique_ptr<GameObject> owned = std::move(*it);
      StructureChanged();
      objects_.erase(std::next(it).base());
      return owned;
    }
  }
  return nullptr;
}

const std::vector<Scene::Framed>& Scene::framedComponents(GameObject::FrameCallback callback) {
  if (framedVersion_ != version_) {
    for (auto& list : framed_) list.clear();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      GameObject* go = objects_[i].get();
      if (go->frameCallbacks() == 0) continue;
      for (std::size_t j = 0; j < go->components_.size(); ++j) {
        Component* c = go->components_[j].get();
        const ComponentType& type = c->type();
        if (type.hasFixedUpdate()) framed_[0].push_back({c, go, i, j});
        if (type.hasUpdate()) framed_[1].push_back({c, go, i, j});
        if (type.hasLateUpdate()) framed_[2].push_back({c, go, i, j});
      }
    }
    framedVersion_ = version_;
  }
  switch (callback) {
    case GameObject::kFixedUpdate: return framed_[0];
    case GameObject::kUpdate: return framed_[1];
    case GameObject::kLateUpdate: break;
  }
  return framed_[2];
}

void Scene::CheckFramedListsNow() const {
  if (framedVersion_ != version_) return;  // made again before the next walk
  const GameObject::FrameCallback callbacks[3] = {GameObject::kFixedUpdate, GameObject::kUpdate,
                                                  GameObject::kLateUpdate};
  std::size_t expected[3] = {0, 0, 0};
  for (const auto& go : objects_) {
    for (const auto& c : go->components_) {
      const ComponentType& type = c->type();
      const bool has[3] = {type.hasFixedUpdate(), type.hasUpdate(), type.hasLateUpdate()};
      for (int k = 0; k < 3; ++k) {
        if (!has[k]) continue;
        CD_ASSERT(go->frameCallbacks() & callbacks[k], "an object notes every per-frame callback of its components");
        ++expected[k];
      }
    }
  }
  for (int k = 0; k < 3; ++k) {
    CD_ASSERT(framed_[k].size() == expected[k], "a per-frame list holds every component with its callback");
    for (const Framed& f : framed_[k]) {
      CD_ASSERT(f.index < objects_.size() && objects_[f.index].get() == f.object,
                "a per-frame list's object is at its place in the scene");
      CD_ASSERT(f.componentIndex < f.object->components_.size() &&
                    f.object->components_[f.componentIndex].get() == f.component,
                "a per-frame list's component is alive, at its place on its object");
    }
  }
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (const auto& go : objects_) {
    if (!go->parent()) out.push_back(go.get());
  }
  return out;
}

void Scene::Activate() {
  loading_ = false;
  // Activity flags were set without callbacks while loading; settle them first.
  for (const auto& go : objects_) {
    if (!go->parent()) {
      go->ForEachInSubtree([](GameObject* o) {
        o->activeInHierarchy_ = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
      });
    }
  }
  // A snapshot: an Awake that keeps its object across loads moves it out of
  // objects_, which would make an index walk skip the next object.
  std::vector<Ref<GameObject>> built;
  built.reserve(objects_.size());
  for (const auto& go : objects_) built.emplace_back(go.get());
  for (const Ref<GameObject>& ref : built) {
    GameObject* go = ref.get();
    if (!go || !go->activeInHierarchy()) continue;
    for (std::size_t j = 0; j < go->components().size(); ++j) {
      Component& c = *go->components()[j];
      Lifecycle::RunAwake(c);
      if (c.enabled() && go->activeInHierarchy()) Lifecycle::Enable(c);
    }
  }
  // Made now, while the scene loads, so that the frame loop's lists have their room before the first frame.
  framedComponents(GameObject::kUpdate);
}

std::size_t Scene::Sweep() {
  // Only the topmost of each doomed subtree: destroying it frees everything
  // below, including descendants that were asked to go on their own.
  auto ancestorDoomed = [](const GameObject* go) {
    for (const GameObject* p = go->parent_; p; p = p->parent_) {
      if (p->destroyRequested_) return true;
    }
    return false;
  };
  std::vector<GameObject*> doomed;
  for (const auto& go : objects_) {
    if (go->destroyRequested_ && !ancestorDoomed(go.get())) doomed.push_back(go.get());
  }
  for (GameObject* go : doomed) Lifecycle::DestroyNow(*go);
  std::size_t count = doomed.size();
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    auto& comps = go->components_;
    bool any = std::any_of(comps.begin(), comps.end(), [](const auto& c) { return c->destroyRequested(); });
    if (!any) continue;
    for (std::size_t j = 0; j < comps.size(); ++j) {
      if (comps[j]->destroyRequested()) Lifecycle::DestroyNow(*comps[j]);
    }
    std::erase_if(comps, [](const auto& c) { return c->destroyRequested(); });
    StructureChanged();  // the frame loop's lists hold the components
    ++count;
  }
  return count;
}

GameObject* Scene::FindActiveByName(std::string_view name) const {
  for (const auto& go : objects_) {
    if (go->activeInHierarchy() && go->name() == name) return go.get();
  }
  return nullptr;
}

GameObject* Scene::FindFirstActiveWithTag(std::string_view tag) const {
  for (const auto& go : objects_) {
    if (go->activeInHierarchy() && go->CompareTag(tag)) return go.get();
  }
  return nullptr;
}

std::vector<GameObject*> Scene::FindActiveWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& go : objects_) {
    if (go->activeInHierarchy() && go->CompareTag(tag)) out.push_back(go.get());
  }
  return out;
}

}  // namespace cd
