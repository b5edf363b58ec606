#include "jumping/PlayerMovement.h"

#include <cmath>

#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

CD_REGISTER_COMPONENT(PlayerMovement)

void PlayerMovement::Describe(cd::TypeBuilder<PlayerMovement>&) {}

void PlayerMovement::OnBeginDrag(const cd::PointerEventData& event) {
  // Exactly diagonal starts count as vertical.
  bool mainlyRight = std::abs(event.delta.x) > std::abs(event.delta.y) && event.delta.x > 0;
  if (!mainlyRight) return;
  cd::Log::Debug("Hi");
  gameObject()->Translate(cd::Vector3::up() * cd::Time::deltaTime(), cd::Space::Self);
}

// Taking drags keeps the gesture on this object once it has begun.
void PlayerMovement::OnDrag(const cd::PointerEventData&) {}
