#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "gamestate/GameAssets.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "runners/MoveHero.h"
#include "runners/TrackFace.h"

namespace cd::app {
namespace {

// How far ahead (scene units) the autopilot reads ropes, and the margin it
// keeps from a rope's edge.
constexpr float kLookAhead = 9.0f;
constexpr float kRopeMargin = 0.45f;
// The most a person drags in one frame, in pixels, and the share of the
// remaining gap it closes per frame.
constexpr float kMaxDragPerFrame = 45.0f;
constexpr float kGain = 0.35f;
// A runner's half width, so that "outside the rope" means not touching it.
constexpr float kRunnerRadius = 0.35f;
// How often a drifting hand picks a new point to aim at (frames of 1/60 s).
constexpr int kFramesPerAim = 30;
// Farther than the look-ahead, the lane's width and a rope's length together,
// a rope or pad cannot steer the hero this frame.
constexpr float kReach = kLookAhead + 8.0f;

// Of the landmarks ahead, the nearest wins, and of two as near the later in
// the scene, as a walk in scene order that kept the last of the nearest.
bool Nearer(float ahead, int order, float nearest, int nearestOrder) {
  return ahead < nearest || (ahead == nearest && order > nearestOrder);
}

// An unknown face steers nothing; plan as on the top then.
const TrackFace& FaceOf(StateRotation face) {
  const TrackFace* known = TrackFaceOf(face);
  return known ? *known : *TrackFaceOf(StateRotation::Top);
}

Vector2 ScreenCentre() { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }

InputEvent Pointer(InputEventKind kind, Vector2 at) {
  InputEvent e;
  e.kind = kind;
  e.position = at;
  return e;
}

}  // namespace

Autopilot::Autopilot(std::uint64_t seed, float noise) : noise_(std::clamp(noise, 0.0f, 1.0f)), drift_(seed) {}

void Autopilot::Poll(long long, double, std::vector<InputEvent>& out) {
  GameAssets* registry = GameAssets::Instance.get();
  if (!registry || !registry->Player()) {
    phase_ = Phase::WaitForLevel;
    return;
  }
  if (level_.get() != registry->gameObject()) {
    // A new level scene: read its ropes and pads once, then start over.
    level_ = Ref<GameObject>(registry->gameObject());
    FindRopesAndPads();
    phase_ = Phase::WaitForLevel;
    // A level replaced mid-race (a restart, a hot reload) finds the finger
    // still down: lift it, or the next tap would be a drag.
    if (pointerDown_) out.push_back(Pointer(InputEventKind::PointerUp, pointer_));
    pointerDown_ = false;
    waitFrames_ = 0;
  }
  MoveHero* hero = HeroOf(*registry->Player());
  if (!hero) return;
  switch (phase_) {
    case Phase::WaitForLevel:
      // A person looks at the screen for a moment before tapping.
      if (++waitFrames_ >= 20 && registry->TapToPlay() && registry->TapToPlay()->activeInHierarchy())
        phase_ = Phase::Tapping;
      if (Time::timeScale() > 0 && registry->TapToPlay() && !registry->TapToPlay()->activeInHierarchy())
        phase_ = Phase::Racing;
      break;
    case Phase::Tapping: Tap(out); break;
    case Phase::Racing:
      if (!hero->enabled() || (registry->WinPannel() && registry->WinPannel()->activeInHierarchy())) {
        if (pointerDown_) out.push_back(Pointer(InputEventKind::PointerUp, pointer_));
        pointerDown_ = false;
        phase_ = Phase::Done;
        break;
      }
      Steer(*hero, out);
      break;
    case Phase::Done: break;
  }
}

MoveHero* Autopilot::HeroOf(GameObject& player) {
  MoveHero* hero = hero_.get();
  // Components are only ever added after the others, so the first findable
  // one stays first while it is there and not being destroyed.
  if (player_.get() != &player || !hero || hero->destroyRequested()) {
    hero = player.GetComponent<MoveHero>();
    hero_ = Ref<MoveHero>(hero);
    player_ = Ref<GameObject>(&player);
  }
  return hero;
}

void Autopilot::Tap(std::vector<InputEvent>& out) {
  if (!pointerDown_) {
    pointer_ = ScreenCentre();
    out.push_back(Pointer(InputEventKind::PointerDown, pointer_));
    pointerDown_ = true;
    return;
  }
  out.push_back(Pointer(InputEventKind::PointerUp, pointer_));
  pointerDown_ = false;
  phase_ = Phase::Racing;
}

void Autopilot::Steer(MoveHero& hero, std::vector<InputEvent>& out) {
  if (!pointerDown_) {
    // The press frame moves nothing; the drag starts with the next frame.
    pointer_ = ScreenCentre();
    out.push_back(Pointer(InputEventKind::PointerDown, pointer_));
    pointerDown_ = true;
    return;
  }
  const TrackFace& axes = FaceOf(hero.stateRotation);
  Vector3 p = hero.gameObject()->localPosition();
  float lateral = Vector3::Dot(p, axes.right);
  // The limits are along x or z; in drag-right units the sign may flip.
  float a = Vector3::Dot(axes.right, axes.right.x != 0 ? Vector3(hero.XMin(), 0, 0) : Vector3(0, 0, hero.XMin()));
  float b = Vector3::Dot(axes.right, axes.right.x != 0 ? Vector3(hero.XMax(), 0, 0) : Vector3(0, 0, hero.XMax()));
  float lo = std::min(a, b);
  float hi = std::max(a, b);
  float target = TargetLateral(hero, lateral, lo, hi);
  if (noise_ > 0.0f) target = std::clamp(target + Drift() * (hi - lo) * 0.5f, lo, hi);
  float dt = Time::deltaTime();
  float perPixel = dt * hero.MouseSensivity() * 0.5f;
  if (perPixel <= 0.0f) return;
  float dx = std::clamp((target - lateral) * kGain / perPixel, -kMaxDragPerFrame, kMaxDragPerFrame);
  Vector2 next = pointer_ + Vector2(dx, 0);
  if (next.x < 40.0f || next.x > Screen::width() - 40.0f) {
    // Out of room on the screen: lift the finger and put it down again.
    out.push_back(Pointer(InputEventKind::PointerUp, pointer_));
    pointerDown_ = false;
    return;
  }
  pointer_ = next;
  out.push_back(Pointer(InputEventKind::PointerMove, pointer_));
}

float Autopilot::Drift() {
  if (framesToNewAim_-- <= 0) {
    framesToNewAim_ = kFramesPerAim;
    // From the raw bits rather than a library distribution, so that a seed
    // drifts alike with every standard library.
    float unit = static_cast<float>(drift_() >> 40) / static_cast<float>(1u << 24);  // [0, 1)
    aim_ = unit * 2.0f - 1.0f;
  }
  return aim_ * noise_;
}

template <class F>
void Autopilot::ForEachNear(const std::vector<Landmark>& list, Vector3 hero, F&& visit) {
  // A unit wider than the reach, so that rounding leaves none out.
  auto first = std::lower_bound(list.begin(), list.end(), hero.x - kReach - 1.0f,
                                [](const Landmark& l, float x) { return l.readAt.x < x; });
  for (auto it = first; it != list.end() && it->readAt.x <= hero.x + kReach + 1.0f; ++it) {
    GameObject* object = NearOrNull(*it, hero);
    if (object && object->activeInHierarchy()) visit(*it, *object);
  }
}

float Autopilot::TargetLateral(const MoveHero& hero, float current, float lo, float hi) const {
  const TrackFace& axes = FaceOf(hero.stateRotation);
  Vector3 p = hero.gameObject()->position();
  float here = Vector3::Dot(p, axes.along);
  float target = (lo + hi) * 0.5f;
  float nearest = kLookAhead;
  int nearestOrder = -1;
  ForEachNear(ropes_, p, [&](const Landmark& landmark, GameObject& rope) {
    Vector3 r = rope.position();
    float ahead = Vector3::Dot(r, axes.along) - here;
    if (ahead < -0.5f || !Nearer(ahead, landmark.order, nearest, nearestOrder)) return;
    Vector3 size = rope.lossyScale();
    float half = std::fabs(Vector3::Dot(Vector3(size.x, 0, size.z), axes.right)) * 0.5f + kRunnerRadius + kRopeMargin;
    float centre = Vector3::Dot(r, axes.right);
    float left = centre - half;
    float right = centre + half;
    if (hi < left || lo > right) return;  // not across this lane
    // Pass on whichever side has room, the nearer one first.
    bool leftFits = left >= lo + 0.05f;
    bool rightFits = right <= hi - 0.05f;
    if (leftFits && (!rightFits || std::fabs(current - left) <= std::fabs(current - right))) {
      target = left;
    } else if (rightFits) {
      target = right;
    } else {
      return;
    }
    nearest = ahead;
    nearestOrder = landmark.order;
  });
  // Dodging a rope comes first; with none ahead, take the pad.
  if (nearest == kLookAhead) target = PadLateral(hero, target, lo, hi);
  return std::clamp(target, lo, hi);
}

float Autopilot::PadLateral(const MoveHero& hero, float fallback, float lo, float hi) const {
  const TrackFace& axes = FaceOf(hero.stateRotation);
  const Vector3 at = hero.gameObject()->position();
  float here = Vector3::Dot(at, axes.along);
  float nearest = kLookAhead;
  int nearestOrder = -1;
  float target = fallback;
  ForEachNear(pads_, at, [&](const Landmark& landmark, GameObject& pad) {
    Vector3 p = pad.position();
    float ahead = Vector3::Dot(p, axes.along) - here;
    float centre = Vector3::Dot(p, axes.right);
    if (ahead < 0.0f || !Nearer(ahead, landmark.order, nearest, nearestOrder) || centre < lo || centre > hi) return;
    target = centre;
    nearest = ahead;
    nearestOrder = landmark.order;
  });
  return target;
}

GameObject* Autopilot::NearOrNull(const Landmark& landmark, Vector3 hero) {
  if ((landmark.readAt - hero).sqrMagnitude() > kReach * kReach) return nullptr;
  return landmark.object.get();
}

void Autopilot::FindRopesAndPads() {
  ropes_.clear();
  pads_.clear();
  if (Scene* scene = Scenes::Active()) {
    for (GameObject* rope : scene->FindActiveWithTag("Rope"))
      ropes_.push_back({Ref<GameObject>(rope), rope->position(), static_cast<int>(ropes_.size())});
    for (GameObject* pad : scene->FindActiveWithTag("Accelerate"))
      pads_.push_back({Ref<GameObject>(pad), pad->position(), static_cast<int>(pads_.size())});
  }
  auto byX = [](const Landmark& a, const Landmark& b) { return a.readAt.x < b.readAt.x; };
  std::stable_sort(ropes_.begin(), ropes_.end(), byX);
  std::stable_sort(pads_.begin(), pads_.end(), byX);
}

}  // namespace cd::app
