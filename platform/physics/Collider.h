#pragma once
// Colliders: box, sphere and capsule, solid or trigger. A collider on an object
// without a rigid body (on it or an ancestor) is static. The collider's object
// gives the tag that callbacks and ray casts report.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace cd {

class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  Vector3 center() const { return center_; }
  void setCenter(Vector3 c);
  /// The rigid body this collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  /// Physics-internal state; game code never touches it.
  struct Internal;
  Internal* internal() const { return internal_; }

 protected:
  /// Shape has changed (size, radius, ...): the body is rebuilt.
  void ShapeChanged();

  bool isTrigger_ = false;
  Vector3 center_;

 private:
  friend class PhysicsWorld;
  Internal* internal_ = nullptr;
  // Given on the first enable and kept for the component's life: contact
  // pairs are ordered by it, so callbacks run in creation order.
  std::uint32_t serial_ = 0;
};

class BoxCollider : public Collider {
  CD_COMPONENT(BoxCollider)
 public:
  Vector3 size() const { return size_; }
  void setSize(Vector3 s);

 private:
  Vector3 size_ = Vector3::one();
};

class SphereCollider : public Collider {
  CD_COMPONENT(SphereCollider)
 public:
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  CD_COMPONENT(CapsuleCollider)
 public:
  float radius() const { return radius_; }
  void setRadius(float r);
  /// Total height including the two caps.
  float height() const { return height_; }
  void setHeight(float h);
  /// Axis of the capsule: 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  /// 0, 1 or 2; other values are ignored with a warning.
  void setDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace cd
