#include "jumping/ParabolaController.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "runners/MoveHero.h"

using cd::Vector3;

CD_REGISTER_COMPONENT(ParabolaController)

void ParabolaController::Describe(cd::TypeBuilder<ParabolaController>& t) {
  t.Field("_playerMove", &ParabolaController::_playerMove)
      .Field("Speed", &ParabolaController::Speed)
      .Field("ParabolaRoot", &ParabolaController::ParabolaRoot)
      .Field("Autostart", &ParabolaController::Autostart)
      .Field("Animation", &ParabolaController::Animation)
      .Field("Ray", &ParabolaController::Ray)
      .Field("animationTime", &ParabolaController::animationTime)
      .Method("StartJump", &ParabolaController::StartJump)
      .Method("FollowParabola", &ParabolaController::FollowParabola);
}

namespace {

constexpr float kAheadRayLength = 0.4f;
constexpr float kBelowRayLength = 0.3f;

bool HitsLanding(Vector3 origin, Vector3 direction, float length) {
  cd::RaycastHit hit;
  if (!cd::Physics::Raycast(origin, direction, hit, length)) return false;
  cd::GameObject* go = hit.gameObject();
  return go && (go->CompareTag("Vertical") || go->CompareTag("Ground"));
}

}  // namespace

// In Awake, while the scene loads; again at Start for a root given after
// Awake (a no-op when the room is already there).
void ParabolaController::ReserveFirstPath() {
  if (cd::GameObject* root = ParabolaRoot.get()) {
    std::size_t points = 0;
    root->ForEachInSubtree([&](cd::GameObject*) { ++points; }, /*includeInactive=*/true);
    firstPath_.Reserve(points);
  }
}

void ParabolaController::Awake() { ReserveFirstPath(); }

void ParabolaController::Start() {
  _playerMove = cd::Ref<MoveHero>(GetComponent<MoveHero>());
  ReserveFirstPath();
}

void ParabolaController::StartJump() {
  // A root with an even count throws before the old path is touched.
  if (parabolaFly) {
    parabolaFly->Build(*ParabolaRoot);
  } else {
    firstPath_.Build(*ParabolaRoot);
    parabolaFly.emplace(std::move(firstPath_));
  }
  if (Autostart) {
    RefreshTransforms(Speed);
    FollowParabola();
  }
}

void ParabolaController::FollowParabola() {
  if (!parabolaFly) return;
  RefreshTransforms(Speed);
  animationTime = 0.0f;
  if (!parabolaFly->Points.empty()) gameObject()->setPosition(parabolaFly->Points[0]->position());
  Animation = true;
}

void ParabolaController::RefreshTransforms(float speed) {
  if (parabolaFly) parabolaFly->RefreshTransforms(speed);
}

void ParabolaController::Update() {
  if (!flying()) return;
  if (animationTime < parabolaFly->completeDuration) {
    animationTime += cd::Time::deltaTime();
    PlaceOnPath(parabolaFly->GetPositionAtTime(animationTime));
    if (TouchesAhead()) Animation = false;
    if (TouchesBelow()) {
      Animation = false;
      cd::Log::Debug("RUNRUN");
    }
  } else {
    // Also a flight whose time lands exactly on its end: it must not stay
    // "flying" without moving.
    animationTime = std::numeric_limits<float>::max();
    Animation = false;
  }
}

void ParabolaController::PlaceOnPath(Vector3 q) {
  Vector3 p = gameObject()->position();
  // The prototype controller flies without a runner controller: it runs on
  // the top face.
  const StateRotation face = _playerMove ? _playerMove->stateRotation : StateRotation::Top;
  switch (face) {
    case StateRotation::Right:
    case StateRotation::Left: p = Vector3(q.x, q.y, p.z); break;
    default: p = Vector3(p.x, q.y, q.z); break;
  }
  gameObject()->setPosition(p);
  // The path carries the body: a fall that gravity built up while it was held
  // on the arc would otherwise throw it through the road when the flight ends.
  if (cd::Rigidbody* body = GetComponent<cd::Rigidbody>()) body->setVelocity(Vector3::zero());
}

bool ParabolaController::TouchesAhead() const {
  return HitsLanding(Ray->position(), gameObject()->forward(), kAheadRayLength);
}

bool ParabolaController::TouchesBelow() const {
  // The runner is a top-level object, so its local position is a world point.
  return HitsLanding(gameObject()->localPosition(), -gameObject()->up(), kBelowRayLength);
}
