#pragma once
// Replaces the built-in gravity of the rigid body on this object by a scalable
// one, so that a runner can fall faster than the world's gravity. The runner
// controller sets the scale while running and switches the component off while
// climbing; switched off, the body has no gravity at all.

#include "platform/core/Component.h"

namespace cd {
class Rigidbody;
}

class GravityCastom : public cd::Component {
  CD_COMPONENT(GravityCastom)
 public:
  /// Multiplier of globalGravity; the runner controller overwrites it.
  float gravityScale = 0.0f;
  /// Units per second squared along the world's up axis, shared by all.
  static inline float globalGravity = -9.81f;

  void OnEnable() override;
  void FixedUpdate() override;

  cd::Ref<cd::Rigidbody> m_rb;  // the body on this object, looked up on enable
};
