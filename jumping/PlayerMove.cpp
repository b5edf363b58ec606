/*
 * Each frame turns the drag, the keys, the camera's view and a wall ray into movement of the
 * character and of `hero`. The rotation steps come first, because the wall ray follows the
 * object's forward axis. Running and falling are two separate displacements through the character
 * controller, while climbing writes the position directly. Collisions hand over to the parabola
 * controller, and a "piece" trigger shares its turn progress with the R and Q keys.
 */
#include "jumping/PlayerMove.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "jumping/ParabolaController.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

using cd::Quaternion;
using cd::Vector3;

CD_REGISTER_COMPONENT(PlayerMove)

void PlayerMove::Describe(cd::TypeBuilder<PlayerMove>& t) {
  t.Field("playerController", &PlayerMove::playerController)
      .Field("parabola", &PlayerMove::parabola)
      .Field("hero", &PlayerMove::hero)
      .Field("startMousePos", &PlayerMove::startMousePos)
      .Field("currentMousePos", &PlayerMove::currentMousePos)
      .Field("delta", &PlayerMove::delta)
      .Field("target", &PlayerMove::target)
      .Field("speed", &PlayerMove::speed)
      .Field("from", &PlayerMove::from)
      .Field("right", &PlayerMove::right)
      .Field("left", &PlayerMove::left)
      .Field("timeCount", &PlayerMove::timeCount)
      .Field("movementSpeed", &PlayerMove::movementSpeed)
      .Field("_movingVector", &PlayerMove::_movingVector)
      .Field("rayPoint", &PlayerMove::rayPoint)
      .Field("jumpSpeed", &PlayerMove::jumpSpeed)
      .Field("gravity", &PlayerMove::gravity)
      .Field("moveDirection", &PlayerMove::moveDirection)
      .Method("Restart", &PlayerMove::Restart);
}

namespace {

constexpr float kXMin = -1.5f;
constexpr float kXMax = 1.5f;
constexpr float kWallRayLength = 0.2f;
constexpr float kClimbSpeed = 1.0f;
constexpr float kResumeDelay = 0.01f;

cd::GameObject& MainCamera() {
  cd::Camera* camera = cd::Camera::main();
  if (!camera) cd::ThrowMissingReference("no main camera");
  return *camera->gameObject();
}

// snprintf cuts text that would not fit the buffer, so huge coordinates are shortened in the log
// and do not overrun it.
std::string Show(Vector3 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return buf;
}

}  // namespace

void PlayerMove::Start() {
  playerController = cd::Ref<cd::CharacterController>(GetComponent<cd::CharacterController>());
}

// FaceTarget writes the rotation before SideTurns, so in a frame with a key press the side pose
// replaces it; the next frame turns towards the target again.
void PlayerMove::Update() {
  DragHero();
  FaceTarget();
  cd::Log::Debug(Show(MainCamera().forward()));
  SideTurns();
  RunForward();
  ClimbOrResume();
  FallOrJump();
}

void PlayerMove::DragHero() {
  // The press frame only records where the drag starts, so the first shift is measured from the
  // press and not from an older drag.
  if (cd::Input::PointerDragStarts()) {
    startMousePos = cd::Input::PointerPosition();
    return;
  }
  if (!cd::Input::PointerHeld()) return;
  currentMousePos = cd::Input::PointerPosition();
  delta = currentMousePos - startMousePos;
  Vector3 p = hero->localPosition();
  // The pointer shift is scaled by the frame time: a shift of 30 in a 0.02 s frame moves `hero` by
  // 0.6.
  p.x = std::clamp(p.x + delta.x * cd::Time::deltaTime(), kXMin, kXMax);
  hero->setLocalPosition(p);
  // Moving the start along makes the next delta cover one frame's movement only; otherwise a
  // pointer held still would keep pushing `hero`.
  startMousePos = currentMousePos;
}

void PlayerMove::FaceTarget() {
  cd::GameObject& self = *gameObject();
  // The height difference is kept, so a target above or below also tilts the character.
  Vector3 toTarget = target->position() - self.position();
  // Standing on the target there is no direction to face.
  if (toTarget.sqrMagnitude() < 1e-10f) return;
  // At the default speed of 100 a 0.02 s frame gives 2, clamped to 1, which faces the target at
  // once; only frames shorter than 0.01 s blend.
  float t = std::clamp(speed * cd::Time::deltaTime(), 0.0f, 1.0f);
  self.setRotation(Quaternion::Lerp(self.rotation(), Quaternion::LookRotation(toTarget, Vector3::up()), t));
}

void PlayerMove::SideTurns() {
  // R before Q; both may land in one frame.
  if (cd::Input::GetKeyDown(cd::Key::R)) TurnTowards(right);
  if (cd::Input::GetKeyDown(cd::Key::Q)) TurnTowards(left);
}

void PlayerMove::TurnTowards(Quaternion side) {
  // The blend starts at `from`, not at the current rotation. With timeCount at 0.1 the first call
  // poses 10 % of the way; after a 0.02 s frame the next call, for either side, poses 12 %.
  gameObject()->setRotation(Quaternion::Lerp(from, side, std::clamp(timeCount, 0.0f, 1.0f)));
  timeCount += cd::Time::deltaTime();
}

void PlayerMove::RunForward() {
  // A displacement for this frame, not a velocity: 10 units per second over 0.02 s is 0.2 units.
  // It follows the camera's view, whichever way the character faces.
  _movingVector = MainCamera().forward() * movementSpeed * cd::Time::deltaTime();
  playerController->Move(_movingVector);
}

void PlayerMove::ClimbOrResume() {
  cd::RaycastHit hit;
  // A hit on anything not tagged "Vertical" counts as no wall.
  bool wall = cd::Physics::Raycast(rayPoint->position(), gameObject()->forward(), hit, kWallRayLength) &&
              hit.gameObject() && hit.gameObject()->CompareTag("Vertical");
  if (wall) {
    playerController->setEnabled(false);
    gameObject()->setPosition(gameObject()->position() + Vector3::up() * kClimbSpeed * cd::Time::deltaTime());
  } else {
    StartRoutine(JumpOnTheWallTimer());
  }
}

void PlayerMove::FallOrJump() {
  // Set again in each frame the button is held, so gravity takes off only one step: 8 becomes 7.6
  // in a 0.02 s frame. After release it falls on to 7.2, 6.8 and below.
  if (cd::Input::GetButton("Jump")) moveDirection.y = jumpSpeed;
  moveDirection.y -= gravity * cd::Time::deltaTime();
  // The frame time enters twice, once turning gravity into speed and here turning speed into
  // distance.
  playerController->Move(moveDirection * cd::Time::deltaTime());
}

cd::Routine PlayerMove::JumpOnTheWallTimer() {
  co_await cd::WaitForSeconds(kResumeDelay);
  // The controller may have gone with its object meanwhile.
  if (cd::CharacterController* c = playerController.get()) c->setEnabled(true);
}

// The tag only decides on a log line; the flight starts whatever was hit. If StartJump throws on
// an even point count, "Jump" is not logged.
void PlayerMove::OnCollisionEnter(const cd::Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("Right")) cd::Log::Debug("Right");
  parabola->StartJump();
  cd::Log::Debug("Jump");
}

void PlayerMove::OnTriggerEnter(cd::Collider* other) {
  cd::Log::Debug("Right");
  if (!other->gameObject()->CompareTag("piece")) return;
  TurnTowards(right);
  cd::Log::Debug("Right");
}

void PlayerMove::Restart() { cd::Scenes::Load("SampleScene"); }
