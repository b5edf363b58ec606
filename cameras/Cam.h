#pragma once
// A scripted camera move on request (the Space key): from wherever the camera
// is, it first turns, eased by `rotationCurve`, until it faces the end point's
// look-at object, then travels, eased by `movementCurve`, to `endObj` while it
// keeps facing that object. A new request stops a move under way and starts
// again from the pose reached.
//
// The look-at object of an end point named X is the active object named
// "XLookAt". Each phase logs "Starting rotation...", "Rotation done!",
// "Starting movement..." and "Movement done!". The turn takes the short way
// round on every axis; the rotation curve is not clamped (a curve above 1
// overshoots the final angle), the movement curve is clamped to 0..1. A curve
// that is not set eases linearly.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace cd {
class AnimationCurve;
}

class Cam : public cd::Component {
  CD_COMPONENT(Cam)
 public:
  /// Recorded on each request only; a move always starts from the camera's pose.
  cd::Ref<cd::GameObject> startObj;
  cd::Ref<cd::GameObject> endObj;
  /// Found by name on each request.
  cd::Ref<cd::GameObject> endObjLookAt;
  float rotationDuration = 1.0f;
  std::shared_ptr<cd::AnimationCurve> rotationCurve;
  float movementDuration = 1.0f;
  std::shared_ptr<cd::AnimationCurve> movementCurve;
  /// The move under way (or the last one).
  cd::RoutineHandle moveAndRotateCameraIEnumerator;

  void Update() override;

  /// Starts a move to endTransform (or, when that is none, to the stored
  /// endObj). Throws MissingReferenceError when there is no end object or no
  /// active look-at object for it; a move under way then goes on unchanged.
  void MoveAndRotateCamera(cd::GameObject* startTransform, cd::GameObject* endTransform);
  cd::Routine MoveAndRotateCameraCoroutine();

 private:
  static float Ease(const cd::AnimationCurve* curve, float t);
};
