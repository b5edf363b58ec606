#pragma once
// Steers a runner along a rail laid out in the scene: every frame it pulls the
// runner's cross-track coordinate towards the next node of the rail and counts
// the nodes passed. The runner's own controller (MoveHero, on the same object)
// drives it forward; its `stateRotation` says which face the runner is on, and
// so which coordinate is steered and which one shows progress.

#include "platform/core/Component.h"

class MoveHero;
class Rail;

class Mover : public cd::Component {
  CD_COMPONENT(Mover)
 public:
  /// Chosen on start: the last rail of the scene flagged isEnemy (the first
  /// rail found when none is flagged).
  cd::Ref<Rail> rail;
  /// Each frame closes the share frame time x speed of the cross-track gap.
  float speed = 2.5f;

 private:
  int currentSeg = 0;
  cd::Ref<MoveHero> _moveHero;

 public:
  /// The last node passed; the runner is steered towards node CurrentSeg() + 1.
  int CurrentSeg() const { return currentSeg; }

  void Start() override;
  void Update() override;

  /// One steering step.
  void Play();
};
