/*
 * Writes the Enemy bool that flag_ points to, true on entry and false on exit; the subclass's
 * constructor picks which bool, so both lanes share these handlers.
 */
#include "runners/EnemyLaneTrigger.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "runners/Enemy.h"

void EnemyLaneTrigger::OnTriggerEnter(cd::Collider* other) {
  cd::GameObject* go = other->gameObject();
  if (!go->CompareTag("Enemy")) return;
  if (Enemy* enemy = go->GetComponent<Enemy>()) enemy->*flag_ = true;
}

void EnemyLaneTrigger::OnTriggerExit(cd::Collider* other) {
  if (Enemy* enemy = other->gameObject()->GetComponent<Enemy>()) enemy->*flag_ = false;
}
