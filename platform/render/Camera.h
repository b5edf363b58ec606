#pragma once

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace cd {

/// A camera. The one on the active object tagged "MainCamera" renders.
class Camera : public Component {
  CD_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500.0f;
  Color background = Color(0.5f, 0.8f, 1.0f, 1.0f);

  /// The camera of the first active object tagged "MainCamera", or nullptr.
  static Camera* main();
};

}  // namespace cd
