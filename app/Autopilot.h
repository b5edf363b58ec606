#pragma once
// The autopilot: plays the hero as a person would, through input only. It taps
// to play, then holds the pointer down and drags it to keep the hero on a
// racing line: the middle of the lane, stepping round the ropes it sees ahead.

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/input/InputEvents.h"
#include "platform/math/Vector2.h"

class MoveHero;

namespace cd::app {

class Autopilot final : public InputSource {
 public:
  void Poll(long long frame, double unscaledTime, std::vector<InputEvent>& out) override;

 private:
  enum class Phase { WaitForLevel, Tapping, Racing, Done };

  void Tap(std::vector<InputEvent>& out);
  void Steer(MoveHero& hero, std::vector<InputEvent>& out);
  /// The lateral coordinate the hero should be at, in drag-right units.
  float TargetLateral(const MoveHero& hero, float current, float lo, float hi) const;
  void FindRopes();

  Phase phase_ = Phase::WaitForLevel;
  Ref<GameObject> level_;  // the registry object the ropes were read for
  std::vector<Ref<GameObject>> ropes_;
  bool pointerDown_ = false;
  bool tapReleased_ = false;
  Vector2 pointer_;
  int waitFrames_ = 0;
};

}  // namespace cd::app
