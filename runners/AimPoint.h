#pragma once
// A marker on a character model (where the character aims); no behaviour.

#include "platform/core/Component.h"

class AimPoint : public cd::Component {
  CD_COMPONENT(AimPoint)
};
