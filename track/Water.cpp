/*
 * Overwrites forvardSpeed on entry and again on exit, keeping no record per runner, so several can
 * wade at once.
 */
#include "track/Water.h"

#include "gamestate/GameAssets.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentType.h"
#include "platform/physics/Collider.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(Water)

void Water::Describe(cd::TypeBuilder<Water>& t) {
  t.Field("_waterResist", &Water::_waterResist).Field("waterSpeed", &Water::waterSpeed);
}

// Read only once: the hero's speed must already be set by now, and later changes to it do not
// alter what leaving runners receive.
void Water::Start() { waterSpeed = cd::RequireComponent<MoveHero>(*GameAssets::Instance->Player()).forvardSpeed; }

void Water::OnTriggerEnter(cd::Collider* other) {
  MoveHero* runner = other->gameObject()->GetComponent<MoveHero>();
  if (!runner) return;
  runner->forvardSpeed = _waterResist;
}

void Water::OnTriggerExit(cd::Collider* other) {
  MoveHero* runner = other->gameObject()->GetComponent<MoveHero>();
  if (!runner) return;
  runner->animator->SetTrigger("Run");
  runner->forvardSpeed = waterSpeed;
}
