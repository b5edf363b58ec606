/*
 * Keeps a scene's objects in creation order and runs the steps that wake, list and free them.
 * Objects enter objects_ through Adopt and leave through Release, and both bump version_, so the
 * three per-callback lists built by framedComponents are known to be stale. While the versions
 * match, Relist edits those lists in place when a component or object is switched on or off;
 * otherwise it leaves the work to the next rebuild. Activate settles activity flags, awakens what
 * the loader built and builds the lists once. Sweep later frees what was asked to go, whole
 * subtrees first and then single components.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

// A vector's own destructor gives no promise about the order its elements go in, so popping from
// the back fixes it to newest first.
Scene::~Scene() {
  // Free children before parents; nothing is called back here (see Lifecycle::TearDown).
  while (!objects_.empty()) objects_.pop_back();
}

GameObject* Scene::CreateObject(std::string name) {
  auto go = std::unique_ptr<GameObject>(new GameObject(this));
  go->setName(std::move(name));
  return Adopt(std::move(go));
}

// Takes ownership and appends, so an object moved in from elsewhere takes the last place in
// creation order. The version changes because the lists store places in objects_.
GameObject* Scene::Adopt(std::unique_ptr<GameObject> object) {
  object->scene_ = this;
  StructureChanged();
  objects_.push_back(std::move(object));
  return objects_.back().get();
}

// Hands ownership back to the caller, or nullptr when the object is not in this scene. The
// object's scene_ is left as it was; Adopt is what sets it.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
  // Search from the back: recently created objects are destroyed most often.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    if (it->get() == object) {
      // Moved out before the erase, which then destroys only an empty pointer and not the object.
      std::unique_ptr<GameObject> owned = std::move(*it);
      StructureChanged();
      // A reverse iterator's base() is one past the element it names, so the step forward is
      // needed: for the last of 5 objects, base() is the end, and std::next(it).base() is index 4.
      // Later objects shift down one place.
      objects_.erase(std::next(it).base());
      return owned;
    }
  }
  return nullptr;
}

namespace {

// The place of a callback's list among Scene::framed_.
int ListOf(GameObject::FrameCallback callback) {
  // kLateUpdate leaves the switch for the final return, so a value without a case would also get
  // list 2. The numbers must match the order of the has[] arrays below.
  switch (callback) {
    case GameObject::kFixedUpdate: return 0;
    case GameObject::kUpdate: return 1;
    case GameObject::kLateUpdate: break;
  }
  return 2;
}

// Orders by object first, then by component within it: (1, 9) comes before (2, 0). Two different
// entries never tie, which the binary searches below rely on.
bool SceneOrderBefore(const Scene::Framed& a, const Scene::Framed& b) {
  return a.index != b.index ? a.index < b.index : a.componentIndex < b.componentIndex;
}

}  // namespace

// Rebuilds all three lists together when the structure has changed, and otherwise returns the kept
// one. framedVersion_ starts at the largest value and version_ at 0, so the first call builds. The
// reference stays valid, but its contents change with Relist and the next rebuild.
const std::vector<Scene::Framed>& Scene::framedComponents(GameObject::FrameCallback callback) {
  if (framedVersion_ != version_) {
    std::size_t all[3] = {0, 0, 0};  // the ones off the lists included: room for each to come back without allocating
    for (auto& list : framed_) list.clear();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      GameObject* go = objects_[i].get();
      if (go->frameCallbacks() == 0) continue;
      // Relist(Component&) reads this place instead of searching the scene, so it holds only while
      // framedVersion_ equals version_.
      go->framedIndex_ = i;
      for (std::size_t j = 0; j < go->components_.size(); ++j) {
        Component* c = go->components_[j].get();
        const ComponentType& type = c->type();
        const bool has[3] = {type.hasFixedUpdate(), type.hasUpdate(), type.hasLateUpdate()};
        for (int k = 0; k < 3; ++k) {
          if (!has[k]) continue;
          ++all[k];
          if (c->enabled() && go->activeInHierarchy()) framed_[k].push_back({c, go, i, j});
        }
      }
    }
    // With 5 components that have Update and 2 of them disabled, the list holds 3 entries but has
    // room for 5, so Relist can insert both without moving the storage.
    for (int k = 0; k < 3; ++k) framed_[k].reserve(all[k]);
    framedVersion_ = version_;
  }
  return framed_[ListOf(callback)];
}

// Works by place and not by identity, so `after` may have left the list meanwhile. With (0,0),
// (2,1), (5,0) and after = (2,1) the answer is 2; if (2,1) was taken off, it is 1, still (5,0).
// The places in `after` must come from the structure the list was made with.
std::size_t Scene::FramedAfter(GameObject::FrameCallback callback, const Framed& after) const {
  const std::vector<Framed>& list = framed_[ListOf(callback)];
  auto it = std::upper_bound(list.begin(), list.end(), after, SceneOrderBefore);
  return static_cast<std::size_t>(it - list.begin());
}

void Scene::Relist(Component& c) {
  if (framedVersion_ != version_) return;  // made again, as the flags are, before the next walk
  const ComponentType& type = c.type();
  const bool has[3] = {type.hasFixedUpdate(), type.hasUpdate(), type.hasLateUpdate()};
  if (!has[0] && !has[1] && !has[2]) return;
  GameObject* go = c.gameObject_;
  const auto& comps = go->components_;
  auto place = std::find_if(comps.begin(), comps.end(), [&c](const auto& own) { return own.get() == &c; });
  if (place == comps.end()) return;
  // Built with the same places a full rebuild would give, so an edited list equals a rebuilt one.
  const Framed entry{&c, go, go->framedIndex_, static_cast<std::size_t>(place - comps.begin())};
  const bool live = c.enabled() && go->activeInHierarchy();
  for (int k = 0; k < 3; ++k) {
    if (!has[k]) continue;
    std::vector<Framed>& list = framed_[k];
    // Finds the entry itself if it is listed, or else the spot where it belongs; one search serves
    // both insert and erase. Calling this twice for the same state changes nothing the second
    // time.
    auto it = std::lower_bound(list.begin(), list.end(), entry, SceneOrderBefore);
    const bool listed = it != list.end() && it->component == &c;
    if (live && !listed) {
      list.insert(it, entry);  // within the room kept when the list was made
      ++framedEdits_;
    } else if (!live && listed) {
      list.erase(it);
      ++framedEdits_;
    }
  }
}

void Scene::Relist(GameObject& go) {
  if (framedVersion_ != version_ || go.frameCallbacks() == 0) return;
  for (const auto& c : go.components_) Relist(*c);
}

// Counts what a rebuild would list, then compares sizes and checks each entry. It walks the whole
// scene.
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
        if (c->enabled() && go->activeInHierarchy()) ++expected[k];
      }
    }
  }
  for (int k = 0; k < 3; ++k) {
    CD_ASSERT(framed_[k].size() == expected[k],
              "a per-frame list holds every enabled component of an active object with its callback");
    for (std::size_t n = 0; n < framed_[k].size(); ++n) {
      const Framed& f = framed_[k][n];
      CD_ASSERT(f.index < objects_.size() && objects_[f.index].get() == f.object,
                "a per-frame list's object is at its place in the scene");
      CD_ASSERT(f.componentIndex < f.object->components_.size() &&
                    f.object->components_[f.componentIndex].get() == f.component,
                "a per-frame list's component is alive, at its place on its object");
      CD_ASSERT(f.component->enabled() && f.object->activeInHierarchy(),
                "a per-frame list holds no disabled component and none of an inactive object");
      // The order is strict, so this also rules out a duplicate, which a matching size alone would
      // let through.
      CD_ASSERT(n == 0 || SceneOrderBefore(framed_[k][n - 1], f), "a per-frame list is in scene order");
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
      // A child reads its parent's settled flag, so this depends on the walk reaching parents
      // before their children.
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
    // The Ref reads null when an earlier Awake destroyed the object, and an object switched off
    // meanwhile is skipped.
    GameObject* go = ref.get();
    if (!go || !go->activeInHierarchy()) continue;
    // The size is read again on each turn, so components that an Awake adds to this object are
    // awoken too.
    for (std::size_t j = 0; j < go->components().size(); ++j) {
      Component& c = *go->components()[j];
      Lifecycle::RunAwake(c);
      // Checked after Awake, which may have disabled the component or switched its object off.
      if (c.enabled() && go->activeInHierarchy()) Lifecycle::Enable(c);
    }
  }
  // Made now, while the scene loads, so that the frame loop's lists have their room before the first frame.
  framedComponents(GameObject::kUpdate);
}

// Counts one for each topmost doomed object, whatever its subtree holds, and one for each object
// that lost components, however many it lost.
std::size_t Scene::Sweep() {
  // Only the topmost of each doomed subtree: destroying it frees everything
  // below, including descendants that were asked to go on their own.
  auto ancestorDoomed = [](const GameObject* go) {
    for (const GameObject* p = go->parent_; p; p = p->parent_) {
      if (p->destroyRequested_) return true;
    }
    return false;
  };
  // Gathered before anything is destroyed, because destroying changes objects_. Since no entry
  // lies below another, no pointer here is freed by an earlier turn.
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
    // Destroyed first and erased from the vector afterwards, so the indices stay steady while the
    // callbacks run.
    for (std::size_t j = 0; j < comps.size(); ++j) {
      if (comps[j]->destroyRequested()) Lifecycle::DestroyNow(*comps[j]);
    }
    std::erase_if(comps, [](const auto& c) { return c->destroyRequested(); });
    StructureChanged();  // the frame loop's lists hold the components
    ++count;
  }
  return count;
}

// When several active objects share the name, the one created first wins; nullptr when there is
// none.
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
