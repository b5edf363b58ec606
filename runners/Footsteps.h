#pragma once
// Footstep sounds of a runner: the run clip raises FootL and FootR as each
// foot lands on the road, the wading clip StepL and StepR (which also splash
// at the feet); in the wading state a step sounds as a splash.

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
  /// The road's steps: the same sounds as StepL and StepR.
  void FootL() { StepL(); }
  void FootR() { StepR(); }

 private:
  void Step(float pitch);
};
