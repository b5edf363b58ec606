#pragma once
// Footstep sounds of a runner: the run clips raise StepL and StepR at the
// feet; in the wading state a step splashes instead.

#include <string>

#include "platform/core/Component.h"

class Footsteps : public cd::Component {
  CD_COMPONENT(Footsteps)
 public:
  std::string sound = "step";
  std::string waterSound = "splash";
  /// The animator state in which the runner wades.
  std::string waterState = "RunWater";
  float volume = 0.6f;

  void StepL();
  void StepR();

 private:
  void Step(float pitch);
};
