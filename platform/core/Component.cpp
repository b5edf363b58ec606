/*
 * Turns changes of a component's enabled flag into lifecycle calls, and passes its routines to the
 * current engine with the component as their owner.
 */
#include "platform/core/Component.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd {

Component::~Component() = default;

const std::string& Component::typeName() const { return type().name(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Relisting comes before the early returns, so the scene hears of the change even while the
  // object is inactive or the scene is loading.
  if (gameObject_ && gameObject_->scene()) gameObject_->scene()->Relist(*this);
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  // While the scene loads, only the flag and the listing change; no lifecycle call is made from
  // here.
  if (gameObject_->scene() && gameObject_->scene()->loading()) return;
  if (enabled) {
    Lifecycle::Enable(*this);
  } else {
    Lifecycle::Disable(*this);
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
  return Engine::Get().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Engine::Get().routines().Stop(handle); }

void Component::StopAllRoutines() { Engine::Get().routines().StopAll(*this); }

std::string Component::describe() const {
  return (gameObject_ ? gameObject_->name() : std::string("?")) + "/" + typeName();
}

}  // namespace cd
