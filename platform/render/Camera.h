#pragma once

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace cd {

/// A camera. The one on the active object tagged "MainCamera" renders.
class Camera : public Component {
  CD_COMPONENT(Camera)
 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500.0f;
  Color background = Color(0.5f, 0.8f, 1.0f, 1.0f);

  /// The camera of the first active object tagged "MainCamera", or nullptr.
  /// Walks the live cameras only, never the scene.
  static Camera* main();

  /// Width over height of the screen it draws to.
  float aspect() const;
  /// A world point in screen pixels (origin bottom-left); z is the distance
  /// in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
};

}  // namespace cd
