#pragma once
// A marker on a hand of a character model; nothing in the game reads it yet.

#include "platform/core/Component.h"
#include "runners/HandSide.h"

class Hand : public cd::Component {
  CD_COMPONENT(Hand)
 public:
  HandSide GetHandSide() const { return m_side; }

  HandSide m_side = HandSide::Left;
};
