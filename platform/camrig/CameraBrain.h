#pragma once
// The camera brain on the main camera: in the late step it places the camera
// from the highest-priority active rig, blending for a short time when the
// active rig changes. While disabled it does not touch the camera, so another
// component (the rail camera of the closing shot) may own the pose.
//
// Placing the camera means its object's world position and rotation, and the
// fieldOfView of a Camera on the same object. The blend starts from the pose
// the camera has at the switch, so switching again mid-blend, or re-enabling
// the brain after something else moved the camera, never jumps. Blends count
// unscaled time: they also finish while the game is frozen (time scale 0).
// With no rig enabled the camera stays where it is.

#include "platform/camrig/CameraRig.h"
#include "platform/core/Component.h"

namespace cd {

class Camera;

class CameraBrain : public Component {
  CD_COMPONENT(CameraBrain)
 public:
  /// Seconds; 0 or less cuts without a blend.
  float blendTime = 0.5f;

  void OnEnable() override;
  void LateUpdate() override;

  /// The rig the camera follows now (nullptr before the first late step).
  CameraRig* liveRig() const { return live_.get(); }
  bool blending() const { return blending_; }

 private:
  CameraPose CurrentPose() const;
  void Place(const CameraPose& pose);
  void Switch(CameraRig* rig);

  Ref<Camera> camera_;
  Ref<CameraRig> live_;
  CameraPose blendFrom_;
  float blendElapsed_ = 0.0f;
  bool blending_ = false;
  bool placedOnce_ = false;
};

}  // namespace cd
