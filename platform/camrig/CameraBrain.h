#pragma once
// The camera brain on the main camera: in the late step it places the camera
// from the highest-priority active rig, blending for a short time when the
// active rig changes. While disabled it does not touch the camera.

#include "platform/core/Component.h"

namespace cd {

class CameraBrain : public Component {
  CD_COMPONENT(CameraBrain)
 public:
  float blendTime = 0.5f;
  void LateUpdate() override;
};

}  // namespace cd
