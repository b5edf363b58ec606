#pragma once
// Keeps a camera at a fixed offset from a target and eases it slowly towards
// one fixed viewing angle. Local coordinates: camera and target are expected
// under the same parent.
//
// The position is eased twice per frame, first by d x 0.05 and then by d x 60
// of the remaining gap (d = frame time), so at 60 frames per second or slower
// the camera sits on its goal every frame; faster frames close d x 60 of it.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class MoveCam : public cd::Component {
  CD_COMPONENT(MoveCam)
 public:
  /// From the target's local position to the camera's wanted local position.
  cd::Vector3 target_Offset;
  cd::Ref<cd::GameObject> target;

  static constexpr float kSlowPositionRate = 0.05f;
  static constexpr float kRotationRate = 0.5f;
  static constexpr float kFastPositionRate = 60.0f;

  void Update() override;
};
