/*
 * Registers Hand and lets scene data give its side by name.
 */
#include "runners/Hand.h"

#include "platform/core/ComponentType.h"

CD_REGISTER_COMPONENT(Hand)

void Hand::Describe(cd::TypeBuilder<Hand>& t) { t.Enum("m_side", &Hand::m_side, HandSideNames()); }
