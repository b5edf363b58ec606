/*
 * Takes components through Awake, OnEnable, Start, OnDisable and OnDestroy, and builds destroying
 * and cloning on top of that. Flags on the component decide whether a step is due, so the entry
 * points can be called again without repeating a callback. Enable queues a component for Start,
 * which RunStart later runs in the engine's start phase. Destroy merely marks its target, while
 * DestroyNow runs the callbacks and, for an object, frees the subtree. Cloning builds the whole
 * copy silently in a scene marked as loading, then settles its activity and awakens it.
 */
#include "platform/core/detail/Lifecycle.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace cd {

void ReportCallbackError(const Component& component, const char* callback, const char* what) {
  Log::Exception(what, component.describe() + "." + callback);
}

namespace {
// One pair per engine. Enable appends to `components` alone, so a component enabled from inside a
// Start does not grow the batch in `starting`.
struct StartQueue {
  std::vector<Ref<Component>> components;
  std::vector<Ref<Component>> starting;
};
}  // namespace

std::vector<Ref<Component>>& Lifecycle::startQueue() { return EngineLocal<StartQueue>().components; }

std::vector<Ref<Component>>& Lifecycle::startingNow() { return EngineLocal<StartQueue>().starting; }

void Lifecycle::RunAwake(Component& c) {
  if (c.awoken_) return;
  // Set before the call, so that an Awake which switches its object off and on again does not run
  // a second time.
  c.awoken_ = true;
  SafeCall(c, "Awake", [&] { c.Awake(); });
}

void Lifecycle::Enable(Component& c) {
  if (c.running_ || c.destroyRequested_) return;
  c.running_ = true;
  SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
  // Enabled, disabled and enabled again before the start phase, a component still has a single
  // entry in the queue.
  if (!c.started_ && !c.queuedForStart_) {
    c.queuedForStart_ = true;
    StartQueue& q = EngineLocal<StartQueue>();
    // The two lists grow together, mostly while a scene loads, so that the
    // partner a frame's starts swap in already has the room. Not while starts
    // run from the partner: Engine::RunStarts catches it up afterwards.
    if (q.components.size() == q.components.capacity()) {
      // Room doubles from a floor of 16, then 32, and so on.
      q.components.reserve(std::max<std::size_t>(16, 2 * q.components.capacity()));
      if (q.starting.empty()) q.starting.reserve(q.components.capacity());
    }
    q.components.push_back(Ref<Component>(&c));
  }
}

// Acts only on a running component, so each OnDisable answers an earlier OnEnable. A queued Start
// stays queued; RunStart sorts it out.
void Lifecycle::Disable(Component& c) {
  if (!c.running_) return;
  c.running_ = false;
  SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
}

void Lifecycle::RunStart(Component& c) {
  CD_ASSERT(&c.engine() == Engine::Current(), "a component runs in the engine it was made in");
  CD_ASSERT(c.engine().phase() == Engine::Phase::kStarts, "Start runs in the frame's start phase");
  // Cleared before the checks: a component that is disabled when its turn comes is passed over,
  // and its next Enable can queue it again.
  c.queuedForStart_ = false;
  if (c.started_ || !c.running_ || c.destroyRequested_) return;
  c.started_ = true;
  SafeCall(c, "Start", [&] { c.Start(); });
}

// Awake and OnEnable run component by component, so the first one is already enabled when the
// second one awakes. Inactive subtrees are skipped and get their Awake from ActivityChanged once
// switched on.
void Lifecycle::Awaken(GameObject& root) {
  root.ForEachInSubtree(
      [](GameObject* go) {
        // Index loops: Awake may add components or children.
        for (std::size_t i = 0; i < go->components_.size(); ++i) {
          Component& c = *go->components_[i];
          // Checked for each component, since an earlier callback may have switched the object
          // off.
          if (!go->activeInHierarchy_) return;
          RunAwake(c);
          if (c.enabled_ && go->activeInHierarchy_) Enable(c);
        }
      },
      false);
}

// Handles this object alone; GameObject::RefreshActiveInHierarchy makes the call for each
// descendant whose state flips.
void Lifecycle::ActivityChanged(GameObject& go, bool active) {
  for (std::size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (active) {
      RunAwake(c);
      if (c.enabled_ && go.activeInHierarchy_) Enable(c);
    } else {
      Disable(c);
      // Switching the object off ends its routines at once, so switching it
      // back on before the next frame does not revive them.
      if (Engine* e = Engine::Current()) e->routines().StopAll(c);
    }
  }
}

// Runs the callbacks and stops the routines, but leaves the component in its object's list. One
// that never awoke gets no OnDestroy.
void Lifecycle::DestroyNow(Component& c) {
  Disable(c);
  if (c.awoken_) SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
  if (Engine* e = Engine::Current()) e->routines().StopAll(c);
}

// Works in stages: every OnDisable, then every OnDestroy, then unlinking from the parent, and only
// then taking the objects out of the scene and freeing them.
void Lifecycle::DestroyNow(GameObject& go) {
  // Callbacks for the whole subtree first, while every object still exists.
  go.ForEachInSubtree([](GameObject* o) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) Disable(*o->components_[i]);
  });
  go.ForEachInSubtree([](GameObject* o) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awoken_) SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
      if (Engine* e = Engine::Current()) e->routines().StopAll(c);
    }
  });
  if (go.parent_) {
    std::erase(go.parent_->children_, &go);
    // The ancestors must stop counting watches that leave with this subtree.
    go.parent_->CountSubtreeWatchers(-go.subtreeWatchers_);
  }
  go.parent_ = nullptr;
  std::vector<GameObject*> subtree;
  go.ForEachInSubtree([&](GameObject* o) { subtree.push_back(o); });
  // Take the subtree out of the scene's list in one pass: a search per object
  // would cost the subtree's size times the scene's.
  std::unordered_map<const GameObject*, std::size_t> rank;
  // Ranks follow the walk: for a root with children A and C, and B under A, they are root 0, A 1,
  // B 2, C 3. Freeing from the back then goes C, B, A, root.
  for (std::size_t i = 0; i < subtree.size(); ++i) rank.emplace(subtree[i], i);
  std::vector<std::unique_ptr<GameObject>> owned;
  owned.reserve(subtree.size());
  go.scene_->StructureChanged();
  auto& objects = go.scene_->objects_;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (rank.count(objects[i].get())) {
      owned.push_back(std::move(objects[i]));
    } else {
      // Closes the gaps while keeping the order: from [x, go, y], y moves to slot 1 and the resize
      // to 2 cuts off the emptied tail.
      if (kept != i) objects[kept] = std::move(objects[i]);
      ++kept;
    }
  }
  objects.resize(kept);
  // Children are freed before their parents, so these lists would otherwise hold dangling pointers
  // for a while.
  for (GameObject* o : subtree) o->children_.clear();
  // Freed from the back in reverse walk order: children before parents, so no
  // object outlives the one that holds it.
  std::sort(owned.begin(), owned.end(),
            [&](const auto& a, const auto& b) { return rank.at(a.get()) < rank.at(b.get()); });
  while (!owned.empty()) owned.pop_back();
}

void Lifecycle::TearDown(Scene& scene) {
  for (GameObject* root : scene.roots()) {
    root->ForEachInSubtree([](GameObject* o) {
      for (std::size_t i = 0; i < o->components_.size(); ++i) Disable(*o->components_[i]);
    });
  }
  for (std::size_t i = 0; i < scene.objects().size(); ++i) {
    GameObject* o = scene.objects()[i].get();
    for (std::size_t j = 0; j < o->components_.size(); ++j) {
      Component& c = *o->components_[j];
      // Marked before OnDestroy, so that Enable refuses the component if a callback tries to
      // switch it back on.
      c.destroyRequested_ = true;
      if (c.awoken_) SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
  }
}

// --- Destroy and Instantiate --------------------------------------------------

void Lifecycle::SettleActivity(GameObject& root) {
  // Relies on the walk reaching parents before children, as each object reads its parent's fresh
  // value. No callbacks run.
  root.ForEachInSubtree([](GameObject* go) {
    go->activeInHierarchy_ = go->activeSelf_ && (!go->parent_ || go->parent_->activeInHierarchy_);
  });
}

// Marks every component in the subtree, which stops Enable and RunStart for them, but among the
// objects only `go` itself.
void Lifecycle::RequestDestroy(GameObject& go) {
  if (Engine* e = Engine::Current()) e->NoteDestroyRequest();
  go.destroyRequested_ = true;
  go.ForEachInSubtree([](GameObject* o) {
    for (auto& c : o->components_) c->destroyRequested_ = true;
  });
}

void Lifecycle::RequestDestroy(Component& c) {
  if (Engine* e = Engine::Current()) e->NoteDestroyRequest();
  c.destroyRequested_ = true;
}

void Destroy(GameObject* object) {
  if (object) Lifecycle::RequestDestroy(*object);
}

void Destroy(Component* component) {
  if (component) Lifecycle::RequestDestroy(*component);
}

// Clones in two passes: CopyTree creates all objects and components, then CopyFields fills the
// fields. A field may refer to something later in the walk, so the map from originals to copies
// has to be complete first.
class Instantiator : public CloneMap {
 public:
  Object* Map(ObjectId id) const override {
    auto it = copies_.find(id.index);
    // Indices can match while generations differ; such an id names another object than the one
    // copied, so it has no copy.
    if (it == copies_.end() || it->second.first != id.generation) return nullptr;
    return it->second.second;
  }

  GameObject* CopyTree(const GameObject& from, Scene& into, GameObject* parent) {
    GameObject* to = into.CreateObject(from.name());
    to->tag_ = from.tag_;
    to->activeSelf_ = from.activeSelf_;
    to->localPosition_ = from.localPosition_;
    to->localRotation_ = from.localRotation_;
    to->localScale_ = from.localScale_;
    if (parent) {
      // Linked directly rather than through SetParent, which would send notices and refresh
      // activity on a half-built tree.
      to->parent_ = parent;
      parent->children_.push_back(to);
    }
    Remember(from, to);
    for (const auto& c : from.components_) {
      if (c->destroyRequested_) continue;
      std::unique_ptr<Component> copy = c->type().Create();
      copy->gameObject_ = to;
      copy->enabled_ = c->enabled_;
      Remember(*c, copy.get());
      pairs_.push_back({c.get(), copy.get()});
      // Needed here because the copy bypasses Attach; without it the frame loop would pass over
      // the object.
      to->NoteFrameCallbacks(*copy);
      to->components_.push_back(std::move(copy));
    }
    for (const GameObject* child : from.children_) {
      if (!child->destroyRequested_) CopyTree(*child, into, to);
    }
    return to;
  }

  void CopyFields() const {
    for (const auto& [src, dst] : pairs_) {
      for (const auto& field : src->type().fields()) field->Copy(*dst, *src, *this);
    }
  }

 private:
  void Remember(const Object& from, Object* to) { copies_[from.id().index] = {from.id().generation, to}; }

  std::unordered_map<std::uint32_t, std::pair<std::uint32_t, Object*>> copies_;
  std::vector<std::pair<const Component*, Component*>> pairs_;
};

namespace {

GameObject* Spawn(const GameObject& original, GameObject* parent, const Vector3* position, const Quaternion* rotation) {
  Engine& engine = Engine::Get();
  // The copy goes to the parent's scene, else the active one, else the persistent one.
  Scene* scene = parent ? parent->scene() : engine.scenes().active();
  if (!scene) scene = &engine.scenes().persistent();
  Instantiator copier;
  // Build the copy while the scene counts as loading, so nothing wakes up before
  // every field and reference is in place.
  bool wasLoading = scene->loading();
  scene->BeginLoading();
  GameObject* root = copier.CopyTree(original, *scene, nullptr);
  copier.CopyFields();
  // Parented with its local values kept; a given position or rotation is applied afterwards and is
  // therefore in world space.
  if (parent) root->SetParent(parent, false);
  if (position) root->setPosition(*position);
  if (rotation) root->setRotation(*rotation);
  // If the scene was already loading, the flag is left for the outer load to end, and the copy is
  // not awakened here.
  if (!wasLoading) scene->EndLoadingQuietly();
  // Compute activity from scratch: the copy was built with flags only.
  Lifecycle::SettleActivity(*root);
  if (!scene->loading()) Lifecycle::Awaken(*root);
  return root;
}

}  // namespace

GameObject* Instantiate(const GameObject& original) { return Spawn(original, nullptr, nullptr, nullptr); }

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, GameObject* parent) {
  return Spawn(original, parent, &position, &rotation);
}

}  // namespace cd
