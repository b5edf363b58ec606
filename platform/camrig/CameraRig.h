#pragma once
// A virtual camera rig, switched on and off by activating its object. While
// enabled it registers with the CamRigSystem, and the camera brain on the main
// camera takes its pose from the best registered rig.
//
// The rig object is the virtual camera: advancing a rig moves and turns its own
// object, and the brain copies that pose (and fieldOfView) onto the real camera.
//
// Follow:    the rig eases towards `follow` + `offset` and faces `lookAt`.
// Cinematic: a wider, lazier framing of the same target: the offset is scaled
//            by `framing`, the rig trails with half the damping rate, and it
//            orbits the target by up to `orbitDegrees` of yaw, one sway every
//            `orbitPeriod` seconds.
// A rig without `follow` stays where its object is placed.

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace cd {

enum class RigKind { Follow, Cinematic };

/// What a rig asks of the camera.
struct CameraPose {
  Vector3 position;
  Quaternion rotation;
  float fieldOfView = 60.0f;
};

class CameraRig : public Component {
  CD_COMPONENT(CameraRig)
 public:
  RigKind kind = RigKind::Follow;
  /// The brain uses the enabled rig with the highest priority; among equals,
  /// the one enabled last.
  int priority = 10;
  Ref<GameObject> follow;
  /// Faced by the rig; without it the rig faces `follow` (or keeps its own
  /// rotation when it follows nothing).
  Ref<GameObject> lookAt;
  /// From `follow` to the rig, in world axes (or the target's axes with
  /// offsetInTargetSpace).
  Vector3 offset = Vector3(0, 4, -7);
  bool offsetInTargetSpace = false;
  /// Share of the remaining gap closed per second of game time (the game's
  /// easing convention); 0 or less locks the rig onto its goal.
  float damping = 4.0f;
  float fieldOfView = 60.0f;
  // Cinematic only.
  float framing = 1.5f;
  float orbitDegrees = 8.0f;
  float orbitPeriod = 10.0f;

  void OnEnable() override;
  void OnDisable() override;

  /// Moves the rig by dt seconds of game time. The first advance after the
  /// rig is enabled (or snapped) lands on its goal at once, so a rig that
  /// just went live never swims in from a stale place.
  void Advance(float dt);
  /// The next Advance lands on the goal.
  void Snap() { snap_ = true; }
  /// The rig's current pose (its object's world placement and fieldOfView).
  CameraPose pose() const;

 private:
  Vector3 GoalPosition() const;

  bool snap_ = true;
  float orbitTime_ = 0.0f;
};

}  // namespace cd
