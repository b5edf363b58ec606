#include "track/Tramoline.h"

#include "gamestate/GameAssets.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Errors.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "runners/JumpChain.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(Tramoline)

void Tramoline::Describe(cd::TypeBuilder<Tramoline>& t) {
  t.Field("_isActive", &Tramoline::_isActive).Field("anim", &Tramoline::anim).Field("_fx", &Tramoline::_fx);
}

namespace {

constexpr int kEffectCount = 3;

// The hero's chain count, whoever touched the trampoline.
float HeroJumpFactor() {
  cd::GameObject& player = *GameAssets::Instance->Player();
  auto* chain = player.GetComponent<JumpChain>();
  if (!chain) cd::ThrowMissingReference("'" + player.name() + "' has no Jumping");
  return chain->JumpFactor();
}

}  // namespace

void Tramoline::OnTriggerEnter(cd::Collider* other) {
  if (other->gameObject()->CompareTag("Player")) anim->SetTrigger("Play");
}

void Tramoline::OnCollisionEnter(const cd::Collision& collision) {
  MoveHero* runner = collision.gameObject->GetComponent<MoveHero>();
  if (!runner || runner->isEnemy) return;
  const float jumpFactor = HeroJumpFactor();
  // Exact counts on purpose: the count only ever holds whole numbers, and a
  // value in between means the chain is not counting this pad.
  if (jumpFactor == 1.0f || jumpFactor == 2.0f) {
    ShowEffect(0);
  } else if (jumpFactor >= 3.0f) {
    ShowEffect(2);
  } else {
    return;
  }
  anim->SetTrigger("Play");
}

void Tramoline::ShowEffect(int entry) {
  // A trampoline laid out with fewer effect objects shows what it has.
  for (int i = 0; i < kEffectCount && i < static_cast<int>(_fx.size()); ++i) {
    if (_fx[i]) _fx[i]->SetActive(i == entry);
  }
}
