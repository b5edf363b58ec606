#include "runners/MoveHero.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/timers/Timers.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Text.h"
#include "runners/GravityCastom.h"
#include "runners/JumpChain.h"
#include "runners/RunnerScene.h"
#include "runners/TrackFace.h"

using cd::GameObject;
using cd::Quaternion;
using cd::Vector3;

CD_REGISTER_COMPONENT(MoveHero)

void MoveHero::Describe(cd::TypeBuilder<MoveHero>& t) {
  t.Field("isGround", &MoveHero::isGround)
      .Field("_isFall", &MoveHero::_isFall)
      .Field("_isClimbing", &MoveHero::_isClimbing)
      .Field("_mouseWall", &MoveHero::_mouseWall)
      .Field("offset", &MoveHero::offset)
      .Field("animator", &MoveHero::animator)
      .Field("moveWallSpeed", &MoveHero::moveWallSpeed)
      .Field("forvardSpeed", &MoveHero::forvardSpeed)
      .Field("_currentSpeed", &MoveHero::_currentSpeed)
      .Field("moveSpeed", &MoveHero::moveSpeed)
      .Field("_rb", &MoveHero::_rb)
      .Field("isRun", &MoveHero::isRun)
      .Field("isRotate", &MoveHero::isRotate)
      .Enum("stateRotation", &MoveHero::stateRotation, StateRotationNames())
      .Field("_gravity", &MoveHero::_gravity)
      .Field("isEnemy", &MoveHero::isEnemy)
      .Field("hero", &MoveHero::hero)
      .Field("enemy", &MoveHero::enemy)
      .Field("crown", &MoveHero::crown)
      .Field("objectLook", &MoveHero::objectLook)
      .Field("JumpX", &MoveHero::JumpX)
      .Field("rayPoint", &MoveHero::rayPoint)
      .Field("rotateHero", &MoveHero::rotateHero)
      .Field("CameraUp", &MoveHero::CameraUp)
      .Field("startMousePos", &MoveHero::startMousePos)
      .Field("currentMousePos", &MoveHero::currentMousePos)
      .Field("delta", &MoveHero::delta)
      .Field("_offsetPlayer", &MoveHero::_offsetPlayer)
      .Field("_mouse", &MoveHero::_mouse)
      .Field("xMin", &MoveHero::xMin)
      .Field("xMax", &MoveHero::xMax)
      .Field("upSpeed", &MoveHero::upSpeed)
      .Field("_mouseSensivity", &MoveHero::_mouseSensivity)
      .Field("isExitRope", &MoveHero::isExitRope)
      .Method("CheckedCrown", &MoveHero::CheckedCrown)
      .Method("OnCheckGround", &MoveHero::OnCheckGround);
}

cd::Animator* MoveHero::Animator() const { return animator.get(); }
void MoveHero::setAnimator(cd::Animator* a) { animator = cd::Ref<cd::Animator>(a); }

namespace {

// Rays and hop geometry.
constexpr float kWallRayLength = 0.4f;
constexpr float kWallAheadRayLength = 1.0f;
constexpr Vector3 kWallAheadRayLift{0.0f, 0.2f, 0.0f};
constexpr float kGroundRayLength = 0.5f;

// A runner this far below where it last stood on the track has left it for
// good (every level's track lies within a few metres of height): it is put
// back where it left the ground, as runner games do, so every race ends.
constexpr float kFallDepth = 20.0f;

// Steering and easing.
constexpr float kSteerFrameTime = 1.0f / 60.0f;  // the frame the steering was tuned at
constexpr float kLookTargetShare = 0.1f;         // per frame, whatever the frame time
constexpr float kLeanYaw = 45.0f;
constexpr float kLeanRate = 4.0f;
constexpr float kLeanReturnRate = 0.5f;
constexpr float kAirborneLeanRate = 0.4f;
constexpr float kLevelRate = 4.0f;
constexpr float kSurfaceYawRate = 4.0f;
const Quaternion& FixedRotation() {
  static const Quaternion q = Quaternion::Euler(21.9f, 90.0f, 0.0f);
  return q;
}

// Walls.
constexpr float kWallSensitivity = 0.3f;
constexpr float kUpSpeedAfterWall = 1.5f;
constexpr float kWallTopSpeed = 5.0f;
constexpr float kHopDelay = 0.25f;
constexpr float kHopDuration = 0.35f;
constexpr float kHopHeight = 0.9f;
constexpr float kHopReach = 0.9f;
constexpr float kHopSpeed = 12.0f;
constexpr float kClimbingBoolDelay = 0.1f;
const std::string kHopUpdater = "upWall";

// Contacts.
constexpr float kRopeSpeed = 0.5f;
constexpr float kRopeRecovery = 0.3f;

// The crown: how far ahead of the other runner counts as leading on each face.
constexpr float kLeadMargin = 0.5f;

bool HitTagged(const cd::RaycastHit& hit, std::string_view tag) {
  GameObject* go = hit.gameObject();
  return go && go->CompareTag(tag);
}

// The animator that plays a contact's "Play", or null when the touched
// object lacks one: such a contact is ignored whole, never half applied.
cd::Animator* ContactAnimator(GameObject& touched) { return touched.GetComponent<cd::Animator>(); }

}  // namespace

// --- Start --------------------------------------------------------------------

void MoveHero::Start() {
  _currentSpeed = forvardSpeed;
  upSpeed = moveWallSpeed;
  _mouseSensivity = BaseSensitivity();
  stateRotation = StateRotation::Top;
  _offsetPlayer = Vector3::zero();
  _rb = cd::Ref<cd::Rigidbody>(GetComponent<cd::Rigidbody>());
  isRun = true;

  // The hop reads the camera's facing: found once here, not every frame.
  if (cd::Scene* scene = gameObject()->scene()) {
    for (GameObject* go : scene->FindActiveWithTag("MainCamera")) {
      mainCamera_ = cd::Ref<GameObject>(go);
      break;
    }
  }
}

float MoveHero::BaseSensitivity() { return RunnerScene::Instance->BaseSensitivity(); }

// --- The frame routine ----------------------------------------------------------

void MoveHero::Update() {
  KeepOnTrack();
  CheckedCrown();
  ReadPointer();
  ClampAcross();
  EaseLookTarget();
  WallContactAndRun();
  WallAheadCheck();
  objectLook->setRotation(gameObject()->rotation());
  if (isRotate) EaseFixedRotation();
  UpdateJumpLabel();
}

void MoveHero::ReadPointer() {
  if (!isEnemy && cd::Input::PointerDragStarts()) {
    // A new press (or a finger taking over from one that lifted) starts from
    // here, so a drag never jumps by the distance the pointer travelled while
    // it was up, or by the distance between two fingers.
    startMousePos = cd::Input::PointerPosition();
  } else if (!isEnemy && cd::Input::PointerHeld()) {
    DragStep();
  } else {
    IdleStep();
  }
}

void MoveHero::DragStep() {
  currentMousePos = cd::Input::PointerPosition();
  delta = currentMousePos - startMousePos;
  if (const TrackFace* face = TrackFaceOf(stateRotation)) {
    // The drag's pixels, not its speed, move the runner: each pixel counts as
    // one 60 frames/s frame would, so a drag goes as far at any frame rate (and
    // nowhere while the game is paused). The sensitivity enters at half.
    float step = delta.x * kSteerFrameTime * cd::Time::timeScale() * (_mouseSensivity * 0.5f);
    hero->setLocalPosition(hero->localPosition() + face->right * step);
  }
  ClampAcross();
  Lean();
  startMousePos = currentMousePos;
}

void MoveHero::Lean() {
  GameObject& model = RunnerScene::Instance->HeroModel();
  float dt = cd::Time::deltaTime();
  float yaw = 0.0f;
  float factor = kAirborneLeanRate * dt;
  if (isGround) {
    if (delta.x < 0) yaw = -kLeanYaw;
    if (delta.x > 0) yaw = kLeanYaw;
    factor = (delta.x != 0 ? kLeanRate : kLeanReturnRate) * dt;
  }
  model.setLocalRotation(Quaternion::Lerp(model.localRotation(), Quaternion::Euler(0, yaw, 0), factor));
}

void MoveHero::IdleStep() {
  // The opponent runs this every frame too, so it also levels the hero's model.
  GameObject& model = RunnerScene::Instance->HeroModel();
  model.setLocalRotation(
      Quaternion::Lerp(model.localRotation(), Quaternion::identity(), kLevelRate * cd::Time::deltaTime()));
  EaseSurfaceYaw();
}

void MoveHero::ClampAcross() {
  const TrackFace* face = TrackFaceOf(stateRotation);
  if (!face) return;
  Vector3 p = hero->localPosition();
  float& across = face->acrossZ ? p.z : p.x;
  across = cd::Mathf::Clamp(across, xMin, xMax);
  hero->setLocalPosition(p);
}

void MoveHero::EaseLookTarget() {
  Vector3 runner = gameObject()->localPosition();
  Vector3 target = objectLook->localPosition();
  if (const TrackFace* face = TrackFaceOf(stateRotation)) {
    target = face->acrossZ ? Vector3(runner.x, runner.y + CameraUp, _offsetPlayer.z)
                           : Vector3(_offsetPlayer.x, runner.y + CameraUp, runner.z);
  }
  objectLook->setLocalPosition(Vector3::Lerp(objectLook->localPosition(), target, kLookTargetShare));
}

void MoveHero::EaseSurfaceYaw() {
  const TrackFace* face = TrackFaceOf(stateRotation);
  if (!face) return;
  hero->setLocalRotation(Quaternion::Lerp(hero->localRotation(), Quaternion::Euler(0, face->yaw, 0),
                                          kSurfaceYawRate * cd::Time::deltaTime()));
}

void MoveHero::EaseFixedRotation() {
  gameObject()->setRotation(Quaternion::Lerp(gameObject()->rotation(), FixedRotation(), cd::Time::deltaTime()));
}

// --- Walls --------------------------------------------------------------------

Vector3 MoveHero::Facing() const { return gameObject()->forward(); }

void MoveHero::WallContactAndRun() {
  cd::RaycastHit hit;
  bool wall = cd::Physics::Raycast(rayPoint->position(), Facing(), hit, kWallRayLength) && HitTagged(hit, "Vertical");
  if (wall) {
    ClimbStep();
  } else {
    RunStep();
  }
}

GravityCastom& MoveHero::Gravity() const {
  cd::GameObject& runner = *hero;
  GravityCastom* found = gravity_.get();
  if (!found || found->destroyRequested() || gravityOf_.get() != &runner) {
    found = &cd::RequireComponent<GravityCastom>(runner);
    gravity_ = cd::Ref<GravityCastom>(found);
    gravityOf_ = cd::Ref<cd::GameObject>(&runner);
  }
  return *found;
}

const JumpChain* MoveHero::HeroJumpChain() {
  cd::GameObject& runner = *hero;
  const cd::Component* found = jumpChainComponent_.get();
  if (found && !found->destroyRequested() && jumpChainOf_.get() == &runner) return jumpChain_;
  // Components come after the ones they could be found before, so the first
  // one found stays the first while it lives; none found is asked again.
  jumpChain_ = runner.GetComponent<JumpChain>();
  jumpChainComponent_ = cd::Ref<const cd::Component>(dynamic_cast<const cd::Component*>(jumpChain_));
  jumpChainOf_ = cd::Ref<cd::GameObject>(&runner);
  return jumpChain_;
}

void MoveHero::ClimbStep() {
  isGround = false;
  StartRoutine(Climbing());
  Gravity().setEnabled(false);
  _rb->setKinematic(true);
  moveSpeed = 0.0f;
  hero->Translate(Vector3::up() * (cd::Time::deltaTime() * upSpeed), cd::Space::Self);
}

void MoveHero::RunStep() {
  _rb->setKinematic(false);
  GravityCastom& gravity = Gravity();
  gravity.gravityScale = _gravity;
  gravity.setEnabled(true);
  // Last frame's speed: a new forvardSpeed shows one frame after it is written.
  gameObject()->Translate(Vector3::forward() * (cd::Time::deltaTime() * moveSpeed), cd::Space::Self);
  moveSpeed = forvardSpeed;
}

void MoveHero::WallAheadCheck() {
  cd::RaycastHit hit;
  Vector3 origin = gameObject()->localPosition() + kWallAheadRayLift;
  if (!cd::Physics::Raycast(origin, Facing(), hit, kWallAheadRayLength)) {
    _mouseWall = false;
    // A sensitivity changed on the HUD reaches the runner here.
    _mouseSensivity = BaseSensitivity();
    if (!isRun) {
      animator->SetTrigger("ClimbingDown");
      forvardSpeed = kWallTopSpeed;
      ScheduleHop();
    }
    upSpeed = kUpSpeedAfterWall;
    isRun = true;
    _isClimbing = false;
  } else if (HitTagged(hit, "Vertical")) {
    isRun = false;
    upSpeed = moveWallSpeed;
    _mouseSensivity = kWallSensitivity;
    _isClimbing = true;
    _mouseWall = true;
    animator->SetTrigger("Climbing");
  }
  // Anything else ahead leaves the wall state as it is.
}

cd::Routine MoveHero::Climbing() {
  co_await cd::WaitForSeconds(kClimbingBoolDelay);
  animator->SetBool("Climbing", false);
}

// The timers outlive nothing: they hold a reference, which reads as empty once
// this runner is gone, and then skip their work.
void MoveHero::ScheduleHop() {
  cd::Ref<MoveHero> self(this);
  cd::Timers::Once(kHopDelay, [self] {
    if (MoveHero* runner = self.get()) runner->StartHop();
  });
}

void MoveHero::StartHop() {
  forvardSpeed = 0.0f;
  upSpeed = 0.0f;
  const unsigned slot = hopCount_++ % hopStarts_.size();
  hopStarts_[slot] = gameObject()->localPosition();
  cd::Ref<MoveHero> self(this);
  cd::Timers::StartUpdater(
      [self, slot] {
        // Runs until the hop end stops it; a runner that is gone just waits for that.
        MoveHero* runner = self.get();
        if (!runner) return false;
        const Vector3 start = runner->hopStarts_[slot];
        GameObject& body = *runner->gameObject();
        float step = kHopSpeed * cd::Time::deltaTime();
        Vector3 p = Vector3::MoveTowards(body.localPosition(), start + Vector3::up() * kHopHeight, step);
        p = Vector3::MoveTowards(p, start + runner->CameraForward() * kHopReach, step);
        body.setLocalPosition(p);
        return false;
      },
      kHopUpdater);
  cd::Timers::Once(kHopDuration, [self] {
    if (MoveHero* runner = self.get()) runner->forvardSpeed = runner->_currentSpeed;
    // Every hop ends one "upWall" updater, the oldest first, even when its
    // runner is gone, so overlapping hops stay paired with their ends.
    cd::Timers::StopUpdater(kHopUpdater);
  });
}

Vector3 MoveHero::CameraForward() {
  if (!mainCamera_ || !mainCamera_->activeInHierarchy()) {
    // The colour themes switch camera objects: look again only when the cached
    // one is gone (rare, and never on a plain running frame).
    mainCamera_.reset();
    if (cd::Scene* scene = gameObject()->scene()) {
      for (GameObject* go : scene->FindActiveWithTag("MainCamera")) {
        mainCamera_ = cd::Ref<GameObject>(go);
        break;
      }
    }
  }
  return mainCamera_->forward();
}

// --- Contacts -------------------------------------------------------------------

void MoveHero::OnTriggerEnter(cd::Collider* other) {
  GameObject& touched = *other->gameObject();
  const bool pad = touched.CompareTag("Accelerate") && !isEnemy;
  const bool rope = touched.CompareTag("Rope");
  if (!pad && !rope) return;
  cd::Animator* played = ContactAnimator(touched);
  if (!played) {
    cd::Log::Error(gameObject()->name() + "/MoveHero: '" + touched.name() + "' (" + touched.tag() +
                   ") has no Animator; the contact is ignored");
    return;
  }
  if (pad) {
    played->SetTrigger("Play");
    cd::Log::Debug("Accel");
  }
  if (rope) {
    // The runner's own animator is a scene reference: a missing one fails
    // this callback before anything has changed.
    cd::Animator& own = *animator;
    isExitRope = true;
    played->SetTrigger("Play");
    own.SetTrigger("Fall");
    forvardSpeed = kRopeSpeed;
  }
}

void MoveHero::OnTriggerExit(cd::Collider* other) {
  GameObject& touched = *other->gameObject();
  if (!touched.CompareTag("Rope") || !ContactAnimator(touched)) return;
  if (isExitRope) {
    forvardSpeed = 0.0f;
    isExitRope = false;
  }
  // Also after a rope that was never seen entering: the start speed comes back.
  cd::Ref<MoveHero> self(this);
  cd::Timers::Once(kRopeRecovery, [self] {
    MoveHero* runner = self.get();
    if (!runner) return;
    runner->animator->SetTrigger("Run");
    runner->forvardSpeed = runner->_currentSpeed;
  });
}

void MoveHero::OnCheckGround() {
  cd::Ref<MoveHero> self(this);
  cd::Timers::StartUpdater([self] {
    MoveHero* runner = self.get();
    if (!runner) return true;  // nobody left to land
    cd::RaycastHit hit;
    Vector3 origin = runner->gameObject()->localPosition();
    if (!cd::Physics::Raycast(origin, Vector3::down(), hit, kGroundRayLength)) return false;
    if (!HitTagged(hit, "Vertical") && !HitTagged(hit, "Ground")) return false;
    runner->animator->SetTrigger("Run");
    cd::Log::Debug("RUNRUN");
    return true;
  });
}

// --- Falling off the track ---------------------------------------------------------

void MoveHero::KeepOnTrack() {
  GameObject& runner = *gameObject();
  const Vector3 at = runner.position();
  cd::RaycastHit hit;
  if (cd::Physics::Raycast(runner.localPosition(), Vector3::down(), hit, kGroundRayLength) &&
      (HitTagged(hit, "Ground") || HitTagged(hit, "Vertical"))) {
    lastGrounded_ = at;
    lastGroundedRotation_ = runner.rotation();
    hasGrounded_ = true;
    return;
  }
  if (!hasGrounded_ || at.y > lastGrounded_.y - kFallDepth) return;
  runner.setPosition(lastGrounded_);
  runner.setRotation(lastGroundedRotation_);
  if (cd::Rigidbody* body = _rb.get()) body->setVelocity(Vector3::zero());
  cd::Log::Info("the runner fell off the track and is put back where it left it");
}

// --- Crown ----------------------------------------------------------------------

void MoveHero::CheckedCrown() {
  Vector3 h = hero->position();
  Vector3 e = enemy->position();
  bool leads;
  switch (stateRotation) {
    case StateRotation::Top: leads = h.z - e.z > kLeadMargin; break;
    case StateRotation::Right: leads = h.x - e.x > kLeadMargin; break;
    case StateRotation::Left: leads = h.x - e.x < kLeadMargin; break;
    case StateRotation::Bottom: leads = h.z - e.z < kLeadMargin; break;
    default: return;  // an unknown face leaves the crown as it is
  }
  crown->SetActive(leads);
}

// --- Jump-factor label ------------------------------------------------------------

void MoveHero::UpdateJumpLabel() {
  if (!JumpX) return;
  // The jump logic lives in a folder built on top of this one; the hero's
  // component reaches us through the interface it implements.
  const JumpChain* chain = HeroJumpChain();
  if (!chain) return;
  if (!jumpLabel_ || jumpLabelHolder_ != JumpX) {
    jumpLabelHolder_ = JumpX;
    jumpLabel_ = cd::Ref<cd::Text>(JumpX->GetComponentInChildren<cd::Text>(true));
    if (!jumpLabel_) return;
  }
  const float factor = chain->JumpFactor();
  if (shownJumpFactor_.IsShowing(*jumpLabel_, factor)) return;
  shownJumpFactor_.Show(*jumpLabel_, factor, "JumpX " + cd::FormatGeneral(factor));
}
