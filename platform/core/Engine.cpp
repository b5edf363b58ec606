#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Assert.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Trace.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd {
namespace {

// Fixed steps forgive float rounding so that 1/50 s frames give one step each.
constexpr double kStepSlack = 1e-6;

// Services may be created inside another service's hook (a trigger callback
// that starts the first timer, say): walk by index and find our place again
// when the list was re-sorted, so nothing dangles and nothing runs twice.
template <class F>
void ForEachSystem(const std::vector<EngineSystem*>& systems, F&& call) {
  for (std::size_t i = 0; i < systems.size(); ++i) {
    EngineSystem* s = systems[i];
    call(*s);
    if (i >= systems.size() || systems[i] != s) {
      i = static_cast<std::size_t>(std::find(systems.begin(), systems.end(), s) - systems.begin());
    }
  }
}

// After the services of the same order, as a stable sort would put it; a
// stable sort takes a scratch buffer from the heap, and a service may be
// made on first use mid-race.
void InsertInOrder(std::vector<EngineSystem*>& list, EngineSystem* system) {
  auto at = std::upper_bound(list.begin(), list.end(), system->order(),
                             [](int order, const EngineSystem* s) { return order < s->order(); });
  list.insert(at, system);
}

}  // namespace

struct Engine::Watch {
  std::string name;
  Ref<GameObject> object;
};

Engine::Engine(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {
  CD_ASSERT(!Current(), "one engine per thread");
  outerState_ = RunState::MakeCurrent(&state_, this);
  AssetCache::SetRoot(assetsDir_);
  scenes_ = std::make_unique<SceneManager>(assetsDir_);
  // The game's routines are small frames; a race runs up to a dozen at once.
  detail::ReserveRoutineFrames(/*perSize=*/16, /*upToBytes=*/512);
  // A service made on first use mid-race (the settings' saver at the finish)
  // then finds room in the lists.
  systems_.reserve(32);
  bySlot_.reserve(64);
  ordered_.reserve(32);
  for (auto& list : hooked_) list.reserve(32);
}

Engine::~Engine() {
  scenes_->UnloadAll();
  // Services go in reverse order of creation: later ones may use earlier ones.
  // Each is out of the lists before it goes, as it was out of the search.
  while (!systems_.empty()) {
    auto [slot, system] = std::move(systems_.back());
    systems_.pop_back();
    bySlot_[slot] = nullptr;
    system.reset();
  }
  ordered_.clear();
  for (auto& list : hooked_) list.clear();
  watched_.clear();
  scenes_.reset();
  // Last, with this engine still current: the pieces of the run (the trace's
  // file, the object table...) may use each other as they go.
  state_.Clear();
  RunState::MakeCurrent(outerState_, nullptr);
}

std::size_t Engine::NewSystemSlot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void Engine::AddSystem(std::size_t slot, std::unique_ptr<EngineSystem> system) {
  EngineSystem* raw = system.get();
  systems_.emplace_back(slot, std::move(system));
  if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
  bySlot_[slot] = raw;
  InsertInOrder(ordered_, raw);
  // A new service has run no default yet: it goes on every hook's list, in
  // the same place among the others.
  for (auto& list : hooked_) InsertInOrder(list, raw);
}

// As ForEachSystem over ordered_, passing the services whose hook does nothing.
template <class F>
void Engine::ForEachHooked(EngineSystem::FrameHook hook, F&& call) {
  std::size_t index = 0;
  while ((1u << index) != hook) ++index;
  std::vector<EngineSystem*>& list = hooked_[index];
  if (staleHooks_ & hook) {
    staleHooks_ &= static_cast<std::uint8_t>(~hook);
    list.clear();
    for (EngineSystem* s : ordered_) {
      if (!(s->idleHooks_ & hook)) list.push_back(s);
    }
  }
  ForEachSystem(list, [&](EngineSystem& s) {
    call(s);
    if (s.idleHooks_ & hook) staleHooks_ |= hook;
  });
}

namespace {

bool Overrides(const ComponentType& type, GameObject::FrameCallback callback) {
  switch (callback) {
    case GameObject::kFixedUpdate: return type.hasFixedUpdate();
    case GameObject::kUpdate: return type.hasUpdate();
    case GameObject::kLateUpdate: break;
  }
  return type.hasLateUpdate();
}

// From the component at `from` on.
void CallComponents(GameObject& go, void (*call)(Component&), GameObject::FrameCallback callback,
                    std::size_t from = 0) {
  // Index loop: callbacks may add components.
  for (std::size_t j = from; j < go.components().size() && go.activeInHierarchy(); ++j) {
    Component* c = go.components()[j].get();
    if (!c->destroyRequested() && c->isActiveAndEnabled() && Overrides(c->type(), callback)) call(*c);
  }
}

// Every object of the scene from index `from` on.
void WalkObjects(Scene& scene, std::size_t from, void (*call)(Component&), GameObject::FrameCallback callback) {
  // Index loops: callbacks may create objects and components.
  for (std::size_t i = from; i < scene.objects().size(); ++i) {
    GameObject* go = scene.objects()[i].get();
    if (!go->activeInHierarchy() || !(go->frameCallbacks() & callback)) continue;
    CallComponents(*go, call, callback);
    // A callback may have moved objects to another scene (DontDestroyOnLoad):
    // find our place again, so that the object sliding into this slot is not skipped.
    const auto& objects = scene.objects();
    if (i >= objects.size() || objects[i].get() != go) {
      auto it = std::find_if(objects.begin(), objects.end(), [go](const auto& o) { return o.get() == go; });
      if (it != objects.end()) {
        i = static_cast<std::size_t>(it - objects.begin());
      } else {
        --i;  // go itself left and the next object sits in its slot (from 0 this wraps, and ++i gives 0)
      }
    }
  }
}

// The rest of a pass whose last callback (at `at`) changed the scene's
// objects or components: the components after it on its object, then every
// object after that one, as a walk over the whole scene goes.
// `at` is a copy: the list it came from is made again once the scene changed.
void FinishPass(Scene& scene, Scene::Framed at, void (*call)(Component&), GameObject::FrameCallback callback) {
  GameObject* go = at.object;
  // Components only leave an object at the end of the frame, so its place holds.
  CallComponents(*go, call, callback, at.componentIndex + 1);
  std::size_t i = at.index;  // go's place until this callback
  const auto& objects = scene.objects();
  if (i < objects.size() && objects[i].get() == go) {
    WalkObjects(scene, i + 1, call, callback);
  } else {
    auto it = std::find_if(objects.begin(), objects.end(), [go](const auto& o) { return o.get() == go; });
    // Gone from this scene: the next object sits in its slot.
    WalkObjects(scene, it != objects.end() ? static_cast<std::size_t>(it - objects.begin()) + 1 : i, call, callback);
  }
}

// The components of both scenes whose class has `callback`, in scene order.
void ForEachLiveComponent(SceneManager& manager, void (*call)(Component&), GameObject::FrameCallback callback) {
  Scene* scenes[2] = {&manager.persistent(), manager.active()};
  for (Scene* scene : scenes) {
    if (!scene) continue;
    // Only the enabled components of active objects whose class has the
    // callback, as long as no callback changes the scene's objects or their
    // components; the others would be passed over anyway. Once one does, the
    // walk goes on over the whole scene from that component's place, as it
    // always did. A component a callback enables or disables, or whose object
    // it switches on or off, comes to or leaves the list at once, and the walk
    // goes on after the component it called, so what it meets is what a walk
    // checking every component's flags would call.
    const std::uint64_t version = scene->structureVersion();
    const std::vector<Scene::Framed>& framed = scene->framedComponents(callback);
    std::uint64_t edits = scene->framedEdits();
    for (std::size_t i = 0; i < framed.size();) {
      const Scene::Framed at = framed[i];
      if (at.component->destroyRequested()) {
        ++i;
        continue;
      }
      call(*at.component);
      if (scene->structureVersion() != version) {
        FinishPass(*scene, at, call, callback);
        break;
      }
      if (scene->framedEdits() == edits) {
        ++i;
      } else {
        edits = scene->framedEdits();
        i = scene->FramedAfter(callback, at);
      }
    }
  }
}

}  // namespace

void Engine::RunStarts() {
  auto& queue = Lifecycle::startQueue();
  if (queue.empty()) return;
  auto& due = Lifecycle::startingNow();
  due.swap(queue);
  for (const Ref<Component>& ref : due) {
    if (Component* c = ref.get()) Lifecycle::RunStart(*c);
  }
  due.clear();
  if (due.capacity() < queue.capacity()) due.reserve(queue.capacity());
}

void Engine::Frame(float unscaledDeltaTime) {
#if CITYDASH_ASSERTS
  CD_ASSERT(phase_ == Phase::kBetweenFrames, "Frame is not called from inside a frame");
  // Between frames again however the frame ends (an error out of a hook included).
  struct BackBetweenFrames {
    Phase& phase;
    ~BackBetweenFrames() { phase = Phase::kBetweenFrames; }
  } backBetweenFrames{phase_};
#endif
  TimeState& t = state_.time();
  ++t.frameCount;
  Trace::SetFrame(t.frameCount);
  t.unscaledDeltaTime = std::max(0.0f, unscaledDeltaTime);
  t.deltaTime = t.unscaledDeltaTime * t.timeScale;
  t.unscaledTime += t.unscaledDeltaTime;
  t.time += t.deltaTime;

  Enter(Phase::kPollInput);
  ForEachHooked(EngineSystem::kPollInputHook, [&](EngineSystem& s) { s.PollInput(); });

  Enter(Phase::kStarts);
  const float scaleBeforeStarts = t.timeScale;
  RunStarts();
  if (t.timeScale != scaleBeforeStarts) {
    // A Start that freezes the game (a level waiting for its tap) freezes
    // this very frame: nothing may move, step or touch before the tap.
    t.time -= t.deltaTime;
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.time += t.deltaTime;
  }

  Enter(Phase::kFixedSteps);
  t.accumulator += t.deltaTime;
  while (t.accumulator + kStepSlack >= t.fixedDeltaTime) {
    t.accumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    ForEachLiveComponent(
        *scenes_,
        [](Component& c) {
          if (c.started()) SafeCall(c, "FixedUpdate", [&] { c.FixedUpdate(); });
        },
        GameObject::kFixedUpdate);
    ForEachHooked(EngineSystem::kFixedStepHook, [&](EngineSystem& s) { s.FixedStep(t.fixedDeltaTime); });
    t.inFixedStep = false;
  }
  if (t.accumulator < 0) t.accumulator = 0;

  Enter(Phase::kUpdate);
  ForEachLiveComponent(
      *scenes_,
      [](Component& c) {
        if (c.started()) SafeCall(c, "Update", [&] { c.Update(); });
      },
      GameObject::kUpdate);
  Enter(Phase::kRoutines);
  routines_.ResumeFrame();
  Enter(Phase::kTimers);
  ForEachHooked(EngineSystem::kAfterUpdateHook, [&](EngineSystem& s) { s.AfterUpdate(); });
  Enter(Phase::kAnimators);
  ForEachHooked(EngineSystem::kAnimateHook, [&](EngineSystem& s) { s.Animate(t.deltaTime); });
  Enter(Phase::kLateUpdate);
  ForEachLiveComponent(
      *scenes_,
      [](Component& c) {
        if (c.started()) SafeCall(c, "LateUpdate", [&] { c.LateUpdate(); });
      },
      GameObject::kLateUpdate);
  Enter(Phase::kRender);
  ForEachHooked(EngineSystem::kRenderHook, [&](EngineSystem& s) { s.Render(); });
  Enter(Phase::kEndOfFrameRoutines);
  routines_.ResumeEndOfFrame();

  Enter(Phase::kDestroys);
  if (destroyRequests_ > 0) {
    // Cleared first: a destroy asked for while sweeping waits for the next frame, as before.
    destroyRequests_ = 0;
    scenes_->persistent().Sweep();
    if (Scene* active = scenes_->active()) active->Sweep();
    if constexpr (kChecksInvariants) detail::CheckTable(state_.objects());
  }

  // Invariant: what the next frame walks holds no freed component.
  scenes_->persistent().CheckFramedLists();
  if (Scene* active = scenes_->active()) active->CheckFramedLists();

  Enter(Phase::kSceneLoad);
  scenes_->ProcessRequests(t.frameCount);
  Enter(Phase::kEndFrame);
  ForEachHooked(EngineSystem::kEndFrameHook, [&](EngineSystem& s) { s.EndFrame(); });
  TraceWatched();
}

void Engine::ApplicationPause(bool paused) {
  ForEachSystem(ordered_, [&](EngineSystem& s) { s.ApplicationPause(paused); });
  Scene* scenes[2] = {&scenes_->persistent(), scenes_->active()};
  for (Scene* scene : scenes) {
    if (!scene) continue;
    for (std::size_t i = 0; i < scene->objects().size(); ++i) {
      GameObject* go = scene->objects()[i].get();
      for (std::size_t j = 0; j < go->components().size(); ++j) {
        Component* c = go->components()[j].get();
        if (c->isActiveAndEnabled()) SafeCall(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
      }
    }
  }
}

void Engine::NotifySceneUnloading(Scene& scene) {
  ForEachSystem(ordered_, [&](EngineSystem& s) { s.SceneUnloading(scene); });
}

void Engine::NotifySceneLoaded(Scene& scene) {
  ForEachSystem(ordered_, [&](EngineSystem& s) { s.SceneLoaded(scene); });
}

void Engine::Quit(int status, std::string reason) {
  if (!quitRequested_) {
    exitStatus_ = status;
    exitReason_ = std::move(reason);
  }
  quitRequested_ = true;
}

void Engine::SetWatched(std::vector<std::string> names) {
  watched_.clear();
  for (auto& n : names) {
    auto w = std::make_unique<Watch>();
    w->name = std::move(n);
    watched_.push_back(std::move(w));
  }
}

void Engine::TraceWatched() {
  if (watched_.empty() || !Trace::Enabled()) return;
  for (auto& w : watched_) {
    GameObject* go = w->object.get();
    if (!go || !go->activeInHierarchy()) {
      // Searched again only while missing (after a scene load, say).
      go = nullptr;
      for (Scene* scene : {&scenes_->persistent(), scenes_->active()}) {
        if (scene && !go) go = scene->FindActiveByName(w->name);
      }
      w->object = Ref<GameObject>(go);
    }
    if (go) Trace::Position(w->name, go->position());
  }
}

}  // namespace cd
