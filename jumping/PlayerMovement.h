#pragma once
// A prototype mover: a drag gesture that starts on its UI object mainly to
// the right nudges the object up by one frame time and says "Hi".

#include "platform/core/Component.h"
#include "platform/ui/EventSystem.h"

class PlayerMovement : public cd::Component, public cd::IBeginDragHandler, public cd::IDragHandler {
  CD_COMPONENT(PlayerMovement)
 public:
  void OnBeginDrag(const cd::PointerEventData& event) override;
  void OnDrag(const cd::PointerEventData& event) override;
};
