#pragma once
// A turbo pad's trigger volume: whoever runs in is sped up to three times the
// hero's starting speed, and one second later the hero is set back to that
// speed. While the turbo runs, the HUD's turbo label counts down.
//
// Only the hero is reset: an opponent that takes a pad keeps the raised speed
// until something else writes its forvardSpeed (a wall hop, a rope).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/ShownNumber.h"

namespace cd {
class Text;
}

class MoveHero;

class Accelerate : public cd::Component {
  CD_COMPONENT(Accelerate)
 public:
  /// Seconds the countdown shows; counts down every frame once the pad was
  /// used, and is set to 1 when a turbo ends.
  float timeLeft = 3.0f;
  /// The base speed of the turbo and the speed the hero gets back at its end
  /// (the hero's starting speed, copied on every entry).
  float accelerateSpeed = 0.0f;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(cd::Collider* other) override;

  /// Shows the label, waits one second of game time, then gives the hero its
  /// base speed back, hides the label and logs the end. Every entry starts
  /// its own; the first to end ends the turbo for all.
  cd::Routine WaitForEndAccelerte();

  /// The count rounded to whole seconds (halves away from zero).
  static long long TurboCount(float secondsLeft);
  /// "TURBO " and that count.
  static std::string TurboText(float secondsLeft);

 private:
  MoveHero& HeroRunner() const;
  cd::Text& Label() const;

  float _lastSpeed = 0.0f;
  bool _startTimer = false;
  // The first label under the registry's TurboMenu, found at start so that
  // the per-frame countdown never searches.
  cd::Ref<cd::Text> label_;
  cd::ShownNumber shownCount_;
};
