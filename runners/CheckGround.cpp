/*
 * Makes CheckGroundState callable by name and forwards it to the runner; _moveHero must be set in
 * the data.
 */
#include "runners/CheckGround.h"

#include "platform/core/ComponentType.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(CheckGround)

void CheckGround::Describe(cd::TypeBuilder<CheckGround>& t) {
  t.Field("_moveHero", &CheckGround::_moveHero).Method("CheckGroundState", &CheckGround::CheckGroundState);
}

void CheckGround::CheckGroundState() { _moveHero->OnCheckGround(); }
