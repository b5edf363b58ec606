#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd {
namespace {

// A long frame over a short looping clip passes its events once per loop,
// but never more often than this in one frame (a stalled game resuming).
constexpr int kMaxPassesPerFrame = 64;

}  // namespace

// The animation phase of the frame: every enabled animator that is awake, in
// the order they were enabled. A sleeping animator is off the list, so the
// frame does not walk it; waking puts it back in its place.
class AnimatorSystem final : public EngineSystem {
 public:
  void Add(Animator* animator);
  void Remove(Animator* animator);
  void Sleep(Animator* animator);
  void Wake(Animator* animator);

  /// Game time the animators have been stepped by so far, the frame being
  /// stepped included for those it has passed (a sleeping animator woken
  /// then would have been stepped this frame).
  double SteppedFor(const Animator* animator) const;
  /// The clock once this frame's step is done.
  double ClockAfterThisFrame() const { return clock_ + (animating_ ? frameDt_ : 0.0); }

  void Animate(float dt) override {
    animating_ = true;
    frameDt_ = static_cast<double>(std::max(0.0f, dt));
    // Index loop: an event may enable or wake another animator.
    for (at_ = 0; at_ < animators_.size(); ++at_) {
      Animator* a = animators_[at_].animator.get();
      if (a && a->isActiveAndEnabled()) SafeCall(*a, "Animate", [&] { a->Advance(dt); });
    }
    animating_ = false;
    clock_ += frameDt_;
    std::erase_if(animators_, [](const Entry& e) { return !e.animator; });
  }

  // Binding here rather than on the first step keeps the bone searches and
  // the copies out of the first frame of the new scene.
  void SceneLoaded(Scene&) override {
    for (std::size_t i = 0; i < animators_.size(); ++i) {
      Animator* a = animators_[i].animator.get();
      if (a && a->isActiveAndEnabled()) SafeCall(*a, "Bind", [&] { a->Bind(); });
    }
  }

 private:
  struct Entry {
    Ref<Animator> animator;  // null once removed or asleep, until the list is swept
    std::uint64_t order;     // when it was enabled
  };
  /// Where an entry of this order is or would go.
  std::size_t PlaceOf(std::uint64_t order) const {
    auto it = std::lower_bound(animators_.begin(), animators_.end(), order,
                               [](const Entry& e, std::uint64_t o) { return e.order < o; });
    return static_cast<std::size_t>(it - animators_.begin());
  }
  /// Clears the animator's entry; it stays until the sweep after the step.
  void Clear(const Animator* animator);

  std::vector<Entry> animators_;  // in enabling order
  std::uint64_t nextOrder_ = 1;
  double clock_ = 0.0;  // game time of the frames stepped so far
  double frameDt_ = 0.0;
  std::size_t at_ = 0;  // the animator being stepped
  bool animating_ = false;
};

namespace {

const std::string& EmptyName() {
  // Static because currentState returns a reference, which must outlive the call.
  static const std::string empty;
  return empty;
}

}  // namespace

// Internal listens to the bones: a script moving one wakes a sleeping
// animator (its held pose is put back).
struct Animator::Internal final : PlacementListener {
  struct Param {
    std::string name;
    ParameterKind kind;
    bool value;
  };
  struct Binding {
    Ref<GameObject> bone;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    // The last pose worked out for the bone and what it gave: about a third
    // of a race's bones hold still from one step to the next.
    bool posed = false;
    BonePose lastPose;
    Vector3 lastPosition;
    Quaternion lastRotation;
    Vector3 lastScale;
  };

  bool bound = false;
  std::shared_ptr<AnimatorController> controller;  // what the state below belongs to
  std::vector<Param> params;                       // the controller's, in its order, then any undeclared ones
  std::vector<Binding> bindings;                   // parallel to the controller's bones
  std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state

  int state = -1;
  double time = 0.0;
  bool pendingEnter = false;  // the default state's behaviours are told on the first step
  bool freshState = true;     // the first step of a state includes time 0

  int previous = -1;  // the state fading out
  double previousTime = 0.0;
  float fadeElapsed = 0.0f;
  float fadeDuration = 0.0f;

  std::vector<std::string> warnedParams;
  std::vector<std::string> warnedEvents;

  Animator* owner = nullptr;
  bool asleep = false;
  double sleptAt = 0.0;     // the service's clock when it fell asleep
  bool listed = false;      // enabled, in the service's order
  std::uint64_t order = 0;  // its place in that order
  bool inList = false;      // on the service's list of awake animators

  void PlacementChanged(GameObject&) override {
    if (asleep) owner->WakeUp();
  }
  void ListenToBones() {
    for (Binding& b : bindings) {
      if (GameObject* go = b.bone.get()) go->AddPlacementListener(this);
    }
  }
  void StopListeningToBones() {
    for (Binding& b : bindings) {
      if (GameObject* go = b.bone.get()) go->RemovePlacementListener(this);
    }
  }

  // A bool and a trigger may share a name, so both kind and name have to match. The pointer is
  // valid until params next grows or is replaced.
  Param* Find(const std::string& name, ParameterKind kind) {
    for (Param& p : params) {
      if (p.kind == kind && p.name == name) return &p;
    }
    return nullptr;
  }
};

CD_REGISTER_COMPONENT(Animator)

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Field("startState", &Animator::startState)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Play", &Animator::Play);
}

Animator::Animator() : internal_(std::make_unique<Internal>()) { internal_->owner = this; }
Animator::~Animator() { internal_->StopListeningToBones(); }

void Animator::OnEnable() { Engine::Get().System<AnimatorSystem>().Add(this); }

void Animator::Start() { Bind(); }

void Animator::Bind() { EnsureBound(); }

void Animator::OnDisable() {
  EnsureBound();  // awake again: a disabled animator's time stands still
  if (Engine* e = Engine::Current()) {
    if (AnimatorSystem* s = e->FindSystem<AnimatorSystem>()) s->Remove(this);
  }
}

bool Animator::asleep() const { return internal_->asleep; }

namespace {
AnimatorSystem* ServiceOf() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<AnimatorSystem>() : nullptr;
}
}  // namespace

void AnimatorSystem::Add(Animator* animator) {
  Animator::Internal& in = *animator->internal_;
  in.listed = true;
  in.inList = true;
  in.order = nextOrder_++;
  animators_.push_back({Ref<Animator>(animator), in.order});
}

void AnimatorSystem::Clear(const Animator* animator) {
  Animator::Internal& in = *animator->internal_;
  if (!in.inList) return;
  in.inList = false;
  // The one being stepped is the usual case.
  if (at_ < animators_.size() && animators_[at_].order == in.order) {
    animators_[at_].animator.reset();
    return;
  }
  const std::size_t at = PlaceOf(in.order);
  if (at < animators_.size() && animators_[at].order == in.order) animators_[at].animator.reset();
}

void AnimatorSystem::Remove(Animator* animator) {
  Clear(animator);
  animator->internal_->listed = false;
}

void AnimatorSystem::Sleep(Animator* animator) { Clear(animator); }

void AnimatorSystem::Wake(Animator* animator) {
  Animator::Internal& in = *animator->internal_;
  if (!in.listed || in.inList) return;
  in.inList = true;
  const std::size_t at = PlaceOf(in.order);
  if (at < animators_.size() && animators_[at].order == in.order) {
    animators_[at].animator = Ref<Animator>(animator);  // asleep and woken in one frame: not swept yet
    return;
  }
  // The list kept its room when this one left it: no allocation.
  animators_.insert(animators_.begin() + static_cast<std::ptrdiff_t>(at), Entry{Ref<Animator>(animator), in.order});
  if (animating_ && at <= at_) ++at_;  // passed already this frame, as it would have been
}

double AnimatorSystem::SteppedFor(const Animator* animator) const {
  if (!animating_) return clock_;
  const Animator::Internal& in = *animator->internal_;
  if (!in.listed) return clock_;
  const bool passed = at_ >= animators_.size() || in.order < animators_[at_].order;
  return passed ? clock_ + frameDt_ : clock_;
}

void Animator::WakeUp() const {
  Internal& in = *internal_;
  if (!in.asleep) return;
  in.asleep = false;
  AnimatorSystem* service = ServiceOf();
  if (!service) return;
  if (in.controller && in.state >= 0) {
    const double slept = service->SteppedFor(this) - in.sleptAt;
    const float stateSpeed = in.controller->states()[static_cast<std::size_t>(in.state)].speed;
    in.time += slept * static_cast<double>(std::max(0.0f, speed)) * static_cast<double>(stateSpeed);
  }
  service->Wake(in.owner);
}

// Also on use, so that a controller assigned in code after the component was
// created (or swapped later) takes effect on next use. A sleeping animator
// wakes here, on any use, and takes the time it slept through.
Animator::Internal& Animator::EnsureBound() const {
  Internal& in = *internal_;
  WakeUp();
  if (in.bound && in.controller == controller) return in;
  in.StopListeningToBones();
  in.bound = true;
  in.controller = controller;
  in.state = -1;
  in.previous = -1;
  in.time = 0.0;
  in.bindings.clear();
  in.behaviours.clear();
  if (!controller) return in;
  const AnimatorController& c = *controller;

  // Values set before binding (a trigger set in Start, say) carry over.
  std::vector<Internal::Param> params;
  for (const AnimatorParameter& p : c.parameters()) {
    bool value = p.kind == ParameterKind::Bool ? p.defaultValue : false;
    if (Internal::Param* old = in.Find(p.name, p.kind)) value = old->value;
    params.push_back({p.name, p.kind, value});
  }
  for (const Internal::Param& old : in.params) {
    if (c.FindParameter(old.name, old.kind) < 0) params.push_back(old);
  }
  in.params = std::move(params);

  for (const std::string& bone : c.bones()) {
    Internal::Binding b;
    if (GameObject* go = gameObject()->FindDescendant(bone)) {
      b.bone = Ref<GameObject>(go);
      b.position = go->localPosition();
      b.rotation = go->localRotation();
      b.scale = go->localScale();
    }
    in.bindings.push_back(b);
  }
  in.ListenToBones();
  for (const AnimatorState& s : c.states()) {
    std::vector<std::unique_ptr<StateMachineBehaviour>> copies;
    for (const auto& prototype : s.behaviours) copies.push_back(prototype->type().Clone(*prototype));
    in.behaviours.push_back(std::move(copies));
  }
  if (!c.states().empty()) {
    in.state = c.defaultState();
    if (!startState.empty()) {
      int chosen = c.FindState(startState);
      if (chosen >= 0) {
        in.state = chosen;
      } else {
        Log::Warning("Animator on '" + gameObject()->name() + "': no state '" + startState + "' to start in");
      }
    }
    in.pendingEnter = true;
    in.freshState = true;
  }
  return in;
}

// --- Parameters ---------------------------------------------------------------

namespace {

void WarnUnknownParameter(const Animator& a, std::vector<std::string>& warned, const std::string& name,
                          const char* kind) {
  // Warns once per name, and stays silent without a controller, since there is nothing to check
  // the name against yet.
  if (!a.controller || std::find(warned.begin(), warned.end(), name) != warned.end()) return;
  warned.push_back(name);
  Log::Warning("Animator on '" + a.gameObject()->name() + "': controller '" + a.controller->path() + "' has no " +
               kind + " '" + name + "'");
}

}  // namespace

void Animator::SetTrigger(const std::string& name) {
  Trace::AnimatorTrigger(gameObject()->name(), name);
  Internal& in = EnsureBound();
  Internal::Param* p = in.Find(name, ParameterKind::Trigger);
  if (!p) {
    WarnUnknownParameter(*this, in.warnedParams, name, "trigger");
    // An undeclared trigger is stored all the same, so that a controller bound later that declares
    // it picks the value up.
    in.params.push_back({name, ParameterKind::Trigger, false});
    p = &in.params.back();
  }
  // Stays set until a transition consumes it or ResetTrigger clears it; setting it twice before
  // then counts as once.
  p->value = true;
}

void Animator::ResetTrigger(const std::string& name) {
  Internal& in = EnsureBound();
  // Clearing an unknown trigger neither warns nor stores anything, since a missing one already
  // reads as not set.
  if (Internal::Param* p = in.Find(name, ParameterKind::Trigger)) p->value = false;
}

void Animator::SetBool(const std::string& name, bool value) {
  Trace::AnimatorBool(gameObject()->name(), name, value);
  Internal& in = EnsureBound();
  Internal::Param* p = in.Find(name, ParameterKind::Bool);
  if (!p) {
    WarnUnknownParameter(*this, in.warnedParams, name, "bool");
    in.params.push_back({name, ParameterKind::Bool, false});
    p = &in.params.back();
  }
  p->value = value;
}

bool Animator::GetBool(const std::string& name) const {
  Internal::Param* p = EnsureBound().Find(name, ParameterKind::Bool);
  return p && p->value;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  Internal::Param* p = EnsureBound().Find(name, ParameterKind::Trigger);
  return p && p->value;
}

// --- State ----------------------------------------------------------------------

const std::string& Animator::currentState() const {
  Internal& in = EnsureBound();
  if (!in.controller || in.state < 0) return EmptyName();
  return in.controller->states()[static_cast<std::size_t>(in.state)].name;
}

float Animator::stateTime() const { return static_cast<float>(EnsureBound().time); }

namespace {

float ClipLength(const AnimatorController& c, int state) {
  int clip = c.states()[static_cast<std::size_t>(state)].clip;
  return clip < 0 ? 0.0f : c.clips()[static_cast<std::size_t>(clip)].length;
}

// A state without a clip counts its time as if its clip were 1 s long.
float Normalized(const AnimatorController& c, int state, double time) {
  float length = ClipLength(c, state);
  // Not wrapped for looping clips: 3 s into a 2 s clip gives 1.5, so the whole part counts
  // finished passes.
  return static_cast<float>(length > 0.0f ? time / length : time);
}

AnimatorStateInfo InfoOf(const AnimatorController& c, int state, double time) {
  AnimatorStateInfo info;
  info.name = c.states()[static_cast<std::size_t>(state)].name;
  info.time = static_cast<float>(time);
  info.normalizedTime = Normalized(c, state, time);
  info.length = ClipLength(c, state);
  return info;
}

}  // namespace

float Animator::normalizedTime() const {
  Internal& in = EnsureBound();
  if (!in.controller || in.state < 0) return 0.0f;
  return Normalized(*in.controller, in.state, in.time);
}

bool Animator::IsInTransition() const { return EnsureBound().previous >= 0; }

namespace {

enum class Phase { Enter, Update, Exit };

void TellBehaviours(Animator& a, Animator::Internal& in, int state, Phase phase) {
  if (state < 0 || static_cast<std::size_t>(state) >= in.behaviours.size()) return;
  if (in.behaviours[static_cast<std::size_t>(state)].empty()) return;  // most states have none
  std::shared_ptr<AnimatorController> keep = in.controller;
  AnimatorStateInfo info = InfoOf(*keep, state, in.time);
  auto& list = in.behaviours[static_cast<std::size_t>(state)];
  for (std::size_t i = 0; i < list.size(); ++i) {
    StateMachineBehaviour* b = list[i].get();
    switch (phase) {
      case Phase::Enter: SafeCall(a, "OnStateEnter", [&] { b->OnStateEnter(a, info); }); break;
      case Phase::Update: SafeCall(a, "OnStateUpdate", [&] { b->OnStateUpdate(a, info); }); break;
      case Phase::Exit: SafeCall(a, "OnStateExit", [&] { b->OnStateExit(a, info); }); break;
    }
    // A behaviour that swapped the controller ends the walk over the old one.
    if (in.controller != keep) return;
  }
}

// Leaves the current state (told to its behaviours) and enters `to` at time 0;
// with a fade the old state's pose keeps blending out.
void EnterState(Animator& a, Animator::Internal& in, int to, float fade) {
  // The order matters to the behaviours: Exit is told while the old state and its time still
  // stand, and Enter after the new state is in place at time 0.
  std::shared_ptr<AnimatorController> keep = in.controller;
  // A default state left before its first step was never entered.
  if (in.state >= 0 && !in.pendingEnter) {
    TellBehaviours(a, in, in.state, Phase::Exit);
    if (in.controller != keep) return;
  }
  // There is room for one outgoing state, so a transition during a fade drops the earlier one and
  // fades from the state being left now.
  if (fade > 0.0f && in.state >= 0) {
    in.previous = in.state;
    in.previousTime = in.time;
    in.fadeElapsed = 0.0f;
    in.fadeDuration = fade;
  } else {
    in.previous = -1;
  }
  in.state = to;
  in.time = 0.0;
  in.freshState = true;
  in.pendingEnter = false;
  TellBehaviours(a, in, to, Phase::Enter);
}

}  // namespace

void Animator::Play(const std::string& state) {
  Internal& in = EnsureBound();
  int index = in.controller ? in.controller->FindState(state) : -1;
  if (index < 0) {
    Log::Warning("Animator on '" + gameObject()->name() + "': no state '" + state + "' to play");
    return;
  }
  // Switches at once with no fade, and restarts the state even if it is already playing.
  EnterState(*this, in, index, 0.0f);
}

// --- The frame step -------------------------------------------------------------

namespace {

void FireEvent(Animator& a, Animator::Internal& in, const AnimationClip& clip, const AnimationEvent& e) {
  GameObject* go = a.gameObject();
  bool received = false;
  // Index loop: an operation may add components.
  for (std::size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    // Every enabled component with the operation receives the event, not just the first one found.
    // Components about to be destroyed are passed over.
    if (c->destroyRequested() || !c->enabled() || !c->type().FindMethod(e.function)) continue;
    received = true;
    SafeCall(*c, e.function.c_str(), [&] {
      if (!c->type().Invoke(*c, e.function, e.argument)) {
        Log::Warning("Animation event '" + e.function + "' of clip '" + clip.name + "': " + c->describe() +
                     " does not take the event's argument");
      }
    });
  }
  // Warned once per operation name and animator, because a looping clip would otherwise repeat the
  // message on every pass.
  if (!received && std::find(in.warnedEvents.begin(), in.warnedEvents.end(), e.function) == in.warnedEvents.end()) {
    in.warnedEvents.push_back(e.function);
    Log::Warning("Animation event '" + e.function + "' of clip '" + clip.name + "' on '" + go->name() +
                 "': no component of this object has that operation");
  }
}

// Fires the events whose times lie in (from, to], or [from, to] on a state's
// first step, pass by pass in time order.
void FireEvents(Animator& a, Animator::Internal& in, const AnimationClip& clip, double from, double to,
                bool inclusive) {
  // The lower end is left out because the step before already included it, so an event on the
  // boundary fires once.
  if (clip.events.empty() || to < from || clip.length <= 0.0f) return;
  const double length = clip.length;
  long long firstPass = 0;
  long long lastPass = 0;
  if (clip.loop) {
    // Time is not wrapped here, so the pass number places events on the same axis. For a 2 s loop
    // with an event at 0.5, a step from 1.8 to 2.6 covers passes 0 and 1, and the event fires at
    // 2.5.
    firstPass = static_cast<long long>(std::floor(from / length));
    lastPass = static_cast<long long>(std::floor(to / length));
    lastPass = std::min(lastPass, firstPass + kMaxPassesPerFrame);
  } else {
    // A clip that does not loop ends at its length. An event on the last frame fires in the step
    // that reaches it, and later steps return below.
    to = std::min(to, length);
    if (from > length || (from == length && !inclusive)) return;
  }
  std::shared_ptr<AnimatorController> keep = in.controller;
  for (long long pass = firstPass; pass <= lastPass; ++pass) {
    for (const AnimationEvent& e : clip.events) {
      double t = e.time + static_cast<double>(pass) * length;
      bool after = inclusive ? t >= from : t > from;
      if (after && t <= to) {
        FireEvent(a, in, clip, e);
        if (in.controller != keep) return;
      }
    }
  }
}

// The clip a state plays (none: the bind pose) and its time within one pass,
// wrapped once per step rather than once per bone.
struct Playhead {
  const AnimationClip* clip = nullptr;
  float localTime = 0.0f;
};

Playhead PlayheadOf(const AnimatorController& c, int state, double time) {
  int clip = c.states()[static_cast<std::size_t>(state)].clip;
  if (clip < 0) return {};
  const AnimationClip& played = c.clips()[static_cast<std::size_t>(clip)];
  return {&played, played.LocalTime(time)};
}

BonePose PoseOf(const Playhead& p, int bone) { return p.clip ? p.clip->SampleLocal(bone, p.localTime) : BonePose{}; }

bool Holds(const AnimatorTransition& t, const AnimatorController& c, const Animator::Internal& in) {
  // A negative exit time means there is none. The compared time is not wrapped, so an exit time of
  // 0.9 on a looping clip holds from 90% of the first pass onwards, not just near the end of each
  // pass.
  if (t.exitTime >= 0.0f && Normalized(c, in.state, in.time) < t.exitTime) return false;
  for (const AnimatorCondition& cond : t.conditions) {
    // All conditions have to match, and a transition without any holds as soon as its exit time
    // allows.
    const Animator::Internal::Param& p = in.params[static_cast<std::size_t>(cond.parameter)];
    if (p.value != cond.value) return false;
  }
  return true;
}

void Consume(const AnimatorTransition& t, const AnimatorController& c, Animator::Internal& in) {
  for (const AnimatorCondition& cond : t.conditions) {
    // Bools keep their value, since they describe a lasting condition; a trigger is good for one
    // transition.
    if (c.parameters()[static_cast<std::size_t>(cond.parameter)].kind == ParameterKind::Trigger) {
      in.params[static_cast<std::size_t>(cond.parameter)].value = false;
    }
  }
}

void SetIfChanged(GameObject& go, Vector3 position, Quaternion rotation, Vector3 scale) {
  // Bones that did not move are not written to, which spares whatever work a transform change sets
  // off.
  if (go.localPosition() != position) go.setLocalPosition(position);
  if (go.localRotation() != rotation) go.setLocalRotation(rotation);
  if (go.localScale() != scale) go.setLocalScale(scale);
}

// Nothing in this state can change by itself: no clip to play, no
// behaviours to tell, no cross-fade, and no transition that time alone could
// open (an exit time); the parameters were just tried against every other one.
bool Settled(const AnimatorController& c, const Animator::Internal& in) {
  if (in.pendingEnter || in.previous >= 0) return false;
  const AnimatorState& state = c.states()[static_cast<std::size_t>(in.state)];
  if (state.clip >= 0) return false;
  if (static_cast<std::size_t>(in.state) < in.behaviours.size() &&
      !in.behaviours[static_cast<std::size_t>(in.state)].empty())
    return false;
  for (int index : c.anyStateTransitions()) {
    if (c.transitions()[static_cast<std::size_t>(index)].exitTime >= 0.0f) return false;
  }
  for (int index : state.transitions) {
    if (c.transitions()[static_cast<std::size_t>(index)].exitTime >= 0.0f) return false;
  }
  return true;
}

// Takes the first transition that holds, trying those from any state before the current state's
// own, in list order. Returning after the first limits a step to one state change.
bool TakeTransition(Animator& a, Animator::Internal& in) {
  const AnimatorController& c = *in.controller;
  auto attempt = [&](int index) {
    const AnimatorTransition& t = c.transitions()[static_cast<std::size_t>(index)];
    if (!Holds(t, c, in)) return false;
    Consume(t, c, in);
    // Into the state it is already in: the triggers are used up, nothing restarts.
    if (t.to == in.state && !t.restart) return false;
    EnterState(a, in, t.to, t.duration);
    return true;
  };
  for (int index : c.anyStateTransitions()) {
    if (attempt(index)) return true;
  }
  const auto& own = c.states()[static_cast<std::size_t>(in.state)].transitions;
  for (int index : own) {
    if (attempt(index)) return true;
  }
  return false;
}

void Pose(Animator::Internal& in) {
  const AnimatorController& c = *in.controller;
  bool fading = in.previous >= 0 && in.fadeDuration > 0.0f;
  const Playhead current = PlayheadOf(c, in.state, in.time);
  const Playhead fadingOut = fading ? PlayheadOf(c, in.previous, in.previousTime) : Playhead{};
  for (std::size_t i = 0; i < in.bindings.size(); ++i) {
    Animator::Internal::Binding& b = in.bindings[i];
    GameObject* go = b.bone.get();
    if (!go) continue;
    int bone = static_cast<int>(i);
    BonePose pose = PoseOf(current, bone);
    if (fading) pose = BonePose::Blend(PoseOf(fadingOut, bone), pose, in.fadeElapsed / in.fadeDuration);
    // The same bits in give the same bits out; compared as bits, since +0
    // and -0 are equal as floats and add up differently.
    if (!b.posed || std::memcmp(&pose, &b.lastPose, sizeof pose) != 0) {
      b.posed = true;
      b.lastPose = pose;
      b.lastPosition = b.position + pose.offset;
      b.lastRotation = (b.rotation * pose.rotation).normalized();
      b.lastScale = Vector3::Scale(b.scale, pose.scale);
    }
    // Set again even when held: a script may have moved the bone since.
    SetIfChanged(*go, b.lastPosition, b.lastRotation, b.lastScale);
  }
}

}  // namespace

void Animator::Advance(float dt) {
  Internal& in = EnsureBound();
  if (!in.controller || in.state < 0) return;
  // Held for the whole step: an event or behaviour may swap the controller.
  std::shared_ptr<AnimatorController> keep = in.controller;
  const AnimatorController& c = *keep;
  if (in.pendingEnter) {
    in.pendingEnter = false;
    TellBehaviours(*this, in, in.state, Phase::Enter);
    if (in.controller != keep) return;
  }

  const float step = std::max(0.0f, dt * speed);
  const AnimatorState& state = c.states()[static_cast<std::size_t>(in.state)];
  double from = in.time;
  in.time += static_cast<double>(step * state.speed);
  bool inclusive = in.freshState;
  in.freshState = false;
  if (state.clip >= 0) {
    FireEvents(*this, in, c.clips()[static_cast<std::size_t>(state.clip)], from, in.time, inclusive);
    if (in.controller != keep) return;
  }
  TellBehaviours(*this, in, in.state, Phase::Update);
  if (in.controller != keep) return;

  if (in.previous >= 0) {
    in.previousTime += static_cast<double>(step * c.states()[static_cast<std::size_t>(in.previous)].speed);
    in.fadeElapsed += step;
    if (in.fadeElapsed >= in.fadeDuration) in.previous = -1;
  }
  const bool moved = TakeTransition(*this, in);
  if (in.controller != keep) return;
  Pose(in);
  if (!moved && Settled(c, in)) {
    if (AnimatorSystem* service = ServiceOf()) {
      in.asleep = true;
      in.sleptAt = service->ClockAfterThisFrame();
      service->Sleep(this);
    }
  }
}

}  // namespace cd
