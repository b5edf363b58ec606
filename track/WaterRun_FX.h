#pragma once
// Splashes at the feet of a wading runner: the wading clip raises StepL and
// StepR as each foot comes down, and each takes the next effect of the
// scene's "WaterSplash" pool.

#include "platform/core/Component.h"

class WaterRun_FX : public cd::Component {
  CD_COMPONENT(WaterRun_FX)
 public:
  cd::Ref<cd::GameObject> _leftFoot;
  cd::Ref<cd::GameObject> _rightFoot;

  /// Animation events, one per foot.
  void StepL();
  void StepR();

 private:
  void Splash(const cd::Ref<cd::GameObject>& foot);
};
