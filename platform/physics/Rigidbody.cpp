#include "platform/physics/Rigidbody.h"

#include <string>

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/PhysicsInternal.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace cd {

CD_REGISTER_COMPONENT(Rigidbody)

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("freezeRotation", &Rigidbody::freezeRotation_)
      .Field("drag", &Rigidbody::drag_);
}

Rigidbody::~Rigidbody() {
  if (internal_) {
    // Find, not Get: Get would create a world just to remove a body from it. Passing false asks
    // for no exit callbacks during destruction, while OnDisable passes true.
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->RemoveBody(*this, false);
  }
}

namespace {
void Changed(Rigidbody& rb) {
  if (rb.internal()) PhysicsWorld::Get().BodyChanged(rb);
}
}  // namespace

void Rigidbody::setMass(float mass) {
  // Written as a negation so that NaN is rejected too; mass <= 0 would let it through.
  if (!(mass > 0.0f)) {
    Log::Warning(describe() + ": mass " + std::to_string(mass) + " is not above 0; kept " + std::to_string(mass_));
    return;
  }
  mass_ = mass;
  Changed(*this);
}

void Rigidbody::setKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  Changed(*this);
}

void Rigidbody::setUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  Changed(*this);
}

void Rigidbody::setFreezeRotation(bool freeze) {
  if (freezeRotation_ == freeze) return;
  freezeRotation_ = freeze;
  Changed(*this);
}

void Rigidbody::setDrag(float drag) {
  // Zero is allowed here, unlike for mass; NaN fails the comparison and is refused.
  if (!(drag >= 0.0f)) {
    Log::Warning(describe() + ": drag " + std::to_string(drag) + " is below 0; kept " + std::to_string(drag_));
    return;
  }
  drag_ = drag;
  Changed(*this);
}

Vector3 Rigidbody::velocity() const { return internal_ ? FromBt(internal_->body->getLinearVelocity()) : Vector3(); }

void Rigidbody::setVelocity(Vector3 v) {
  if (!internal_ || isKinematic_) return;
  internal_->body->setLinearVelocity(ToBt(v));
  // Setting a zero velocity leaves a sleeping body asleep.
  if (!(v == Vector3())) internal_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return internal_ ? FromBt(internal_->body->getAngularVelocity()) : Vector3();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  // Kinematic bodies are moved by their transforms only.
  if (!internal_ || isKinematic_ || force == Vector3()) return;
  btRigidBody& body = *internal_->body;
  switch (mode) {
    case ForceMode::Force: body.applyCentralForce(ToBt(force)); break;
    // Bullet divides force by mass, so multiplying first cancels it: acceleration 3 on mass 4
    // applies 12, and 12 / 4 is 3 again.
    case ForceMode::Acceleration: body.applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: body.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + ToBt(force)); break;
  }
  body.activate(true);
}

void Rigidbody::MovePosition(Vector3 position) {
  if (!internal_) {
    gameObject()->setPosition(position);
    return;
  }
  if (!internal_->hasMoveTarget) internal_->toSync->push_back(internal_);
  internal_->hasMoveTarget = true;
  internal_->moveTarget = position;
  if (internal_->changes) ++*internal_->changes;
}

void Rigidbody::WakeUp() {
  if (internal_ && !isKinematic_) internal_->body->activate(true);
}

bool Rigidbody::IsSleeping() const { return internal_ && !internal_->body->isActive(); }

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->RemoveBody(*this, true);
}

}  // namespace cd
