#pragma once
// A removable prop: it disappears as soon as the hero touches it.

#include "platform/core/Component.h"

class EmptyObject : public cd::Component {
  CD_COMPONENT(EmptyObject)
 public:
  void OnCollisionStay(const cd::Collision& collision) override;
};
