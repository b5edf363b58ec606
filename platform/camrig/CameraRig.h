#pragma once
// A virtual camera rig, switched on and off by activating its object.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace cd {

enum class RigKind { Follow, Cinematic };

class CameraRig : public Component {
  CD_COMPONENT(CameraRig)
 public:
  RigKind kind = RigKind::Follow;
  int priority = 10;
  Ref<GameObject> follow;
  Ref<GameObject> lookAt;
  Vector3 offset = Vector3(0, 4, -7);
  float damping = 4.0f;
  float fieldOfView = 60.0f;
};

}  // namespace cd
