/*
 * Each late step advances the rigs, takes the best one's pose and writes it to the camera's
 * object, mixed with a stored start pose while a blend runs. The rigs must advance before the pose
 * is read, or the camera would lag a frame behind. Switch comes before the mixing because it
 * stores the start pose and restarts the blend clock.
 */
#include "platform/camrig/CameraBrain.h"

#include "platform/camrig/CamRigSystem.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"

namespace cd {

CD_REGISTER_COMPONENT(CameraBrain)

void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) { t.Field("blendTime", &CameraBrain::blendTime); }

void CameraBrain::OnEnable() {
  camera_ = Ref<Camera>(GetComponent<Camera>());
  if (placedOnce_) {
    // Someone else may have owned the camera meanwhile: blend from wherever it
    // is now to freshly placed rigs.
    live_.reset();
    Engine::Get().System<CamRigSystem>().SnapAll();
  }
}

void CameraBrain::LateUpdate() {
  CamRigSystem& rigs = Engine::Get().System<CamRigSystem>();
  rigs.AdvanceRigs(Time::deltaTime());
  CameraRig* best = rigs.Best();
  if (!best) {
    // With no live rig remembered, the next one counts as a switch even if it is the same rig, so
    // the camera blends from where it was left.
    live_.reset();
    blending_ = false;
    return;
  }
  if (best != live_.get()) Switch(best);

  CameraPose goal = best->pose();
  if (blending_) {
    blendElapsed_ += Time::unscaledDeltaTime();
    float t = blendElapsed_ / blendTime;
    if (t >= 1.0f) {
      // From here the goal is used unmixed, so the blend ends exactly on the rig's pose.
      blending_ = false;
    } else {
      // With a blendTime of 0.5, 0.125 s gives t = 0.25 and s of about 0.16; halfway, both are
      // 0.5.
      float s = t * t * (3.0f - 2.0f * t);  // eases in and out of the cut
      goal.position = Vector3::Lerp(blendFrom_.position, goal.position, s);
      goal.rotation = Quaternion::Lerp(blendFrom_.rotation, goal.rotation, s);
      goal.fieldOfView = Mathf::Lerp(blendFrom_.fieldOfView, goal.fieldOfView, s);
    }
  }
  Place(goal);
}

void CameraBrain::Switch(CameraRig* rig) {
  live_ = Ref<CameraRig>(rig);
  // The very first placement cuts, as the camera has no earlier pose from a rig to leave.
  blending_ = placedOnce_ && blendTime > 0.0f;
  if (blending_) {
    blendFrom_ = CurrentPose();
    blendElapsed_ = 0.0f;
  }
}

CameraPose CameraBrain::CurrentPose() const {
  // Without a Camera the field of view falls back to that of the last blend start.
  CameraPose pose{gameObject()->position(), gameObject()->rotation(), blendFrom_.fieldOfView};
  if (Camera* camera = camera_.get()) pose.fieldOfView = camera->fieldOfView;
  return pose;
}

void CameraBrain::Place(const CameraPose& pose) {
  gameObject()->setPosition(pose.position);
  gameObject()->setRotation(pose.rotation);
  if (Camera* camera = camera_.get()) camera->fieldOfView = pose.fieldOfView;
  placedOnce_ = true;
}

}  // namespace cd
