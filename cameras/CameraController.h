#pragma once
// Keeps a camera at a fixed offset from a runner while the runner is on one of
// the wall faces or the underside, turned to that face's viewing angle. The
// offset is taken on start from how camera and runner are placed; each physics
// step rearranges it for the runner's face and eases the camera towards it.
// On the top face the camera is left alone.
//
// Everything is in local coordinates: camera and runner are expected to hang
// under the same parent.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class CameraController : public cd::Component {
  CD_COMPONENT(CameraController)
 public:
  /// The followed runner; it must carry a MoveHero.
  cd::Ref<cd::GameObject> target;
  /// Camera local position minus target local position, taken on start.
  cd::Vector3 target_Offset;

  /// Pitch of the viewing angle on every face.
  static constexpr float kPitch = 26.416f;
  /// Shares of the gaps closed per second of physics time.
  static constexpr float kPositionRate = 6.0f;
  static constexpr float kRotationRate = 4.0f;

  void Start() override;
  void FixedUpdate() override;
};
