#include "track/WaterRun_FX.h"

#include "platform/core/ComponentType.h"
#include "platform/render/ParticleSystem.h"
#include "track/ObjectPooler.h"

CD_REGISTER_COMPONENT(WaterRun_FX)

void WaterRun_FX::Describe(cd::TypeBuilder<WaterRun_FX>& t) {
  t.Field("_leftFoot", &WaterRun_FX::_leftFoot)
      .Field("_rightFoot", &WaterRun_FX::_rightFoot)
      .Method("StepL", &WaterRun_FX::StepL)
      .Method("StepR", &WaterRun_FX::StepR);
}

void WaterRun_FX::StepL() { Splash(_leftFoot); }
void WaterRun_FX::StepR() { Splash(_rightFoot); }

void WaterRun_FX::Splash(const cd::Ref<cd::GameObject>& foot) {
  const cd::Vector3 at = foot->position();
  ObjectPooler* pooler = ObjectPooler::Instance.get();
  cd::ParticleSystem* splash = pooler ? pooler->SpawnFromPool("WaterSplash") : nullptr;
  if (!splash) return;
  // On the water line under the foot: the model root's height, not the
  // foot's, which is already lifting.
  splash->gameObject()->setPosition({at.x, gameObject()->position().y, at.z});
  // The pool restarted it where it was; restart it again where it is now.
  splash->Clear();
  splash->Play();
}
