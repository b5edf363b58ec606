#pragma once
// The autopilot: plays the hero as a person would, through input only. It taps
// to play, then holds the pointer down and drags it to keep the hero on a
// racing line: the middle of the lane, stepping round the ropes it sees ahead
// and over the turbo pads. With steering noise its hand drifts off that line as
// a person's does, aiming at a new point every half second, from a seed: runs
// of one level differ and each run repeats exactly.

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/input/InputEvents.h"
#include "platform/math/Vector2.h"

class MoveHero;

namespace cd::app {

class Autopilot final : public InputSource {
 public:
  Autopilot() = default;
  /// noise: how far the hand drifts from the racing line, as a share of half
  /// the lane (0 steers exactly; 1 may aim anywhere in the lane).
  Autopilot(std::uint64_t seed, float noise);

  void Poll(long long frame, double unscaledTime, std::vector<InputEvent>& out) override;

 private:
  enum class Phase { WaitForLevel, Tapping, Racing, Done };

  void Tap(std::vector<InputEvent>& out);
  void Steer(MoveHero& hero, std::vector<InputEvent>& out);
  /// The lateral coordinate the hero should be at, in drag-right units.
  float TargetLateral(const MoveHero& hero, float current, float lo, float hi) const;
  /// A turbo pad ahead within the lane: its lateral coordinate, or `fallback`.
  float PadLateral(const MoveHero& hero, float fallback, float lo, float hi) const;
  void FindRopesAndPads();
  /// This frame's drift off the racing line, in shares of half the lane.
  float Drift();
  /// The player's MoveHero, looked up again only when the player or the
  /// component changed (a look-up casts every component of the player).
  MoveHero* HeroOf(GameObject& player);

  Phase phase_ = Phase::WaitForLevel;
  // A rope or pad, and where it stood when the level was read. Ropes and pads
  // stand still: the place read then passes over the far ones (every other
  // layout of a big level) without reading their objects each frame; the
  // near ones are read live. The lists are sorted by that place's x, so a
  // frame looks only at a strip of them; `order` is the landmark's place in
  // the scene, which settles ties as a walk in scene order would.
  struct Landmark {
    Ref<GameObject> object;
    Vector3 readAt;
    int order = 0;
  };
  /// The landmark's object, if it is still there and may be near the hero.
  static GameObject* NearOrNull(const Landmark& landmark, Vector3 hero);
  /// Calls visit(landmark, object) for each landmark near the hero.
  template <class F>
  static void ForEachNear(const std::vector<Landmark>& list, Vector3 hero, F&& visit);

  Ref<GameObject> level_;   // the registry object the ropes and pads were read for
  Ref<GameObject> player_;  // the object hero_ was found on
  Ref<MoveHero> hero_;
  std::vector<Landmark> ropes_;
  std::vector<Landmark> pads_;
  bool pointerDown_ = false;
  bool tapReleased_ = false;
  Vector2 pointer_;
  int waitFrames_ = 0;
  float noise_ = 0.0f;
  std::mt19937_64 drift_;
  float aim_ = 0.0f;  // the drift, -1..1 of noise_ x half the lane
  int framesToNewAim_ = 0;
};

}  // namespace cd::app
