#include "platform/timers/Timers.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace cd::Timers {
namespace {

// Summed float frame times drift: five frames of 0.02 s leave about 2e-9 s of
// a 0.1 s timer. Forgive that much so such a timer runs out on the fifth frame.
constexpr double kTimeSlack = 1e-6;

// Which scene a timer or updater belongs to. Entries die with that scene.
// kNoScene: created while no scene was active (before the first load); such
// entries are never dropped by an unload.
using SceneTag = const Scene*;
constexpr SceneTag kNoScene = nullptr;

struct TimerEntry {
  double remaining;
  std::function<void()> action;
  SceneTag scene;
  bool dead = false;
};

struct UpdaterEntry {
  std::function<bool()> update;
  std::string name;
  SceneTag scene;
  bool dead = false;
};

class TimersSystem final : public EngineSystem {
 public:
  TimersSystem() {
    // Room for the usual handful, so the first frames do not grow the lists.
    timers_.reserve(32);
    updaters_.reserve(32);
    newTimers_.reserve(8);
    newUpdaters_.reserve(8);
  }

  void AddTimer(float delaySeconds, std::function<void()> action) {
    if (!action) return;
    if (std::isnan(delaySeconds)) {
      Log::Warning("Timers::Once: the delay is not a number; the timer runs out in the next timer phase");
      delaySeconds = 0.0f;
    }
    SceneTag scene;
    if (!OwningScene(scene)) return;
    TimerEntry entry{static_cast<double>(delaySeconds), std::move(action), scene};
    (running_ ? newTimers_ : timers_).push_back(std::move(entry));
    ++liveTimers_;
  }

  void AddUpdater(std::function<bool()> update, std::string name) {
    if (!update) return;
    SceneTag scene;
    if (!OwningScene(scene)) return;
    UpdaterEntry entry{std::move(update), std::move(name), scene};
    (running_ ? newUpdaters_ : updaters_).push_back(std::move(entry));
    ++liveUpdaters_;
  }

  void StopUpdater(const std::string& name) {
    // Creation order: the running list first, then those added during this pass.
    for (auto* list : {&updaters_, &newUpdaters_}) {
      for (UpdaterEntry& u : *list) {
        if (!u.dead && u.name == name) {
          Kill(u);
          Compact();
          return;
        }
      }
    }
  }

  int timerCount() const { return liveTimers_; }
  int updaterCount() const { return liveUpdaters_; }

  void AfterUpdate() override {
    const double dt = Engine::Get().time().deltaTime;
    running_ = true;
    // Index loops over the entries that existed when the phase began: the
    // callbacks may add (to the new lists) or stop entries, never reshape these.
    for (std::size_t i = 0; i < timers_.size(); ++i) RunTimer(timers_[i], dt);
    for (std::size_t i = 0; i < updaters_.size(); ++i) RunUpdater(updaters_[i]);
    running_ = false;
    Compact();
  }

  void SceneUnloading(Scene& scene) override {
    for (TimerEntry& t : timers_) DropIfIn(t, &scene);
    for (TimerEntry& t : newTimers_) DropIfIn(t, &scene);
    for (UpdaterEntry& u : updaters_) DropIfIn(u, &scene);
    for (UpdaterEntry& u : newUpdaters_) DropIfIn(u, &scene);
    unloading_ = true;
    Compact();
  }

  void SceneLoaded(Scene&) override { unloading_ = false; }

 private:
  // The scene that a new entry belongs to: the active one. Between a scene's
  // unloading and the next scene's activation (the old objects' OnDisable and
  // OnDestroy) there is none, and an entry made then would belong to a scene
  // that is already going: it is not created at all.
  bool OwningScene(SceneTag& out) const {
    const Scene* active = Engine::Get().scenes().active();
    if (!active && unloading_) return false;
    out = active ? active : kNoScene;
    return true;
  }

  void RunTimer(TimerEntry& t, double dt) {
    if (t.dead) return;
    t.remaining -= dt;
    if (t.remaining > kTimeSlack) return;
    // Dead before the call: the action may look at timerCount(), and a timer
    // fires once even if its action throws.
    std::function<void()> action = std::move(t.action);
    Kill(t);
    try {
      action();
    } catch (const std::bad_alloc&) {
      throw;  // out of memory ends the run, not one timer
    } catch (const std::exception& e) {
      Log::Exception(e.what(), "timer");
    } catch (...) {
      Log::Exception("unknown error", "timer");
    }
  }

  void RunUpdater(UpdaterEntry& u) {
    if (u.dead) return;
    bool finished = false;
    try {
      finished = u.update();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      Log::Exception(e.what(), UpdaterContext(u));
      finished = true;
    } catch (...) {
      Log::Exception("unknown error", UpdaterContext(u));
      finished = true;
    }
    // The update may have stopped itself through StopUpdater already.
    if (finished && !u.dead) Kill(u);
  }

  static std::string UpdaterContext(const UpdaterEntry& u) {
    return u.name.empty() ? std::string("updater") : "updater '" + u.name + "'";
  }

  void Kill(TimerEntry& t) {
    t.dead = true;
    --liveTimers_;
  }
  void Kill(UpdaterEntry& u) {
    u.dead = true;
    --liveUpdaters_;
  }

  template <class Entry>
  void DropIfIn(Entry& e, const Scene* scene) {
    if (!e.dead && e.scene == scene) Kill(e);
  }

  // Removes dead entries and takes in those added during the pass. Only
  // outside a pass: during one the lists must keep their shape. The entries'
  // functions are destroyed here, outside any callback.
  void Compact() {
    if (running_) return;
    std::erase_if(timers_, [](const TimerEntry& t) { return t.dead; });
    std::erase_if(updaters_, [](const UpdaterEntry& u) { return u.dead; });
    for (TimerEntry& t : newTimers_) {
      if (!t.dead) timers_.push_back(std::move(t));
    }
    for (UpdaterEntry& u : newUpdaters_) {
      if (!u.dead) updaters_.push_back(std::move(u));
    }
    newTimers_.clear();
    newUpdaters_.clear();
  }

  std::vector<TimerEntry> timers_;
  std::vector<UpdaterEntry> updaters_;
  // Added while the lists are being run; they join at the end of the pass and
  // first run in the next frame's timer phase.
  std::vector<TimerEntry> newTimers_;
  std::vector<UpdaterEntry> newUpdaters_;
  int liveTimers_ = 0;
  int liveUpdaters_ = 0;
  bool running_ = false;
  bool unloading_ = false;
};

TimersSystem& system() { return Engine::Get().System<TimersSystem>(); }

}  // namespace

void Install() { system(); }

void Once(float delaySeconds, std::function<void()> action) { system().AddTimer(delaySeconds, std::move(action)); }

void StartUpdater(std::function<bool()> update, std::string name) {
  system().AddUpdater(std::move(update), std::move(name));
}

void StopUpdater(const std::string& name) {
  if (auto* s = Engine::Get().FindSystem<TimersSystem>()) s->StopUpdater(name);
}

int timerCount() {
  auto* s = Engine::Get().FindSystem<TimersSystem>();
  return s ? s->timerCount() : 0;
}

int updaterCount() {
  auto* s = Engine::Get().FindSystem<TimersSystem>();
  return s ? s->updaterCount() : 0;
}

}  // namespace cd::Timers
