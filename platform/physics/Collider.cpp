/*
 * Ties the collider components to the physics world and lists their fields for the component
 * system. Enabling adds a collider to the world, disabling removes it, and destruction makes the
 * world forget it. Setters store a changed value first and then call ShapeChanged, which tells the
 * world only while internal_ is set.
 */
#include "platform/physics/Collider.h"

#include <string>

#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/PhysicsInternal.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace cd {

CD_REGISTER_COMPONENT(BoxCollider)
CD_REGISTER_COMPONENT(SphereCollider)
CD_REGISTER_COMPONENT(CapsuleCollider)

Collider::~Collider() {
  // Find may return null, in which case there is nothing to forget.
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->Forget(*this);
}

void Collider::setIsTrigger(bool trigger) {
  // Setting the value it already has returns early, so repeated calls do not rebuild the body.
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::setCenter(Vector3 c) {
  if (center_ == c) return;
  center_ = c;
  ShapeChanged();
}

// Null both without physics state and when that state has no body.
Rigidbody* Collider::attachedRigidbody() const { return internal_ ? internal_->body : nullptr; }

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->RemoveCollider(*this, true);
}

void Collider::ShapeChanged() {
  // Without physics state the new value just stays in its field.
  if (internal_) PhysicsWorld::Get().ColliderChanged(*this);
}

// --- Box -----------------------------------------------------------------------

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Field("isTrigger", &BoxCollider::isTrigger_)
      .Field("center", &BoxCollider::center_)
      .Field("size", &BoxCollider::size_);
}

void BoxCollider::setSize(Vector3 s) {
  // The comparison is exact, so even a tiny difference in one component counts as a change.
  if (size_ == s) return;
  size_ = s;
  ShapeChanged();
}

// --- Sphere --------------------------------------------------------------------

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
  t.Field("isTrigger", &SphereCollider::isTrigger_)
      .Field("center", &SphereCollider::center_)
      .Field("radius", &SphereCollider::radius_);
}

void SphereCollider::setRadius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  ShapeChanged();
}

// --- Capsule -------------------------------------------------------------------

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  // The bounds 0 and 2 on direction match the range setDirection accepts.
  t.Field("isTrigger", &CapsuleCollider::isTrigger_)
      .Field("center", &CapsuleCollider::center_)
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_, 0, 2);
}

void CapsuleCollider::setRadius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  if (height_ == h) return;
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  // Checked before anything is stored, so direction_ keeps a valid axis: setDirection(3) on a new
  // capsule logs a warning and leaves it at 1.
  if (axis < 0 || axis > 2) {
    Log::Warning(describe() + ": capsule direction " + std::to_string(axis) + " is not 0, 1 or 2; kept " +
                 std::to_string(direction_));
    return;
  }
  if (direction_ == axis) return;
  direction_ = axis;
  ShapeChanged();
}

}  // namespace cd
