#pragma once
// Particle systems: enough for confetti, water splashes and a turbo boost.
// Particles live in world space (moving the emitter leaves the old ones
// where they are) and advance in the per-frame update with game time, so
// they freeze while the time scale is 0. Drawn as camera-facing squares (or
// discs) by the renderer.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace cd {

class ParticleSystem : public Component {
  CD_COMPONENT(ParticleSystem)
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  /// Starts a new emission cycle: emits the burst at once and emits at
  /// emissionRate from then on. Also restarts a system that is still playing,
  /// so that a pooled effect handed out again shows at once.
  void Play();
  void Stop();   // stops emitting; live particles fade out
  void Clear();  // removes live particles
  /// Emitting (between Play and Stop, or the end of a one-shot cycle).
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  bool playOnAwake = true;  // plays each time the object becomes active
  bool looping = true;      // false: emits for `duration`, then stops
  float duration = 1.0f;
  float emissionRate = 10.0f;  // per second
  int burstCount = 0;          // emitted at once when played
  float lifetime = 1.0f;
  float speed = 3.0f;
  float speedJitter = 0.0f;           // share of speed taken off at random, 0..1
  float spread = 30.0f;               // cone half-angle, degrees
  Vector3 direction = Vector3::up();  // cone axis, in the object's own axes
  float shapeRadius = 0.0f;           // particles start within this distance of the object
  float gravity = 0.0f;               // multiplier of 9.81 down
  float size = 0.2f;
  Color startColor = Color::white();
  Color endColor = Color(1, 1, 1, 0);
  /// When not empty, each particle takes one of these at random instead of
  /// startColor (its alpha still fades towards endColor's).
  std::vector<Color> palette;
  bool round = false;      // discs instead of squares
  int maxParticles = 500;  // further particles are not emitted
  /// The same seed gives the same particles for the same frames.
  int seed = 1;

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0.0f;
    float life = 1.0f;
    Color color = Color::white();  // at birth
  };
  const std::vector<Particle>& particles() const { return particles_; }
  /// The particle's colour at its age.
  Color ColorOf(const Particle& p) const;

  /// Every live system (any scene), in no set order.
  static const std::vector<ParticleSystem*>& All();
  /// Room for maxParticles particles, so that emitting never allocates. Made
  /// for every system at the end of the frame that created it, and in Awake.
  void MakeRoom();

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  /// Advances by dt seconds (Update does this with the frame time).
  void Simulate(float dt);

 private:
  void Emit(int count);
  void Reseed();
  float Random01();

  bool playing_ = false;
  float emitAccumulator_ = 0.0f;
  float playTime_ = 0.0f;
  unsigned rng_ = 1;
  int seededWith_ = 0;
  bool seeded_ = false;
  std::vector<Particle> particles_;
  std::size_t registryIndex_ = 0;
};

}  // namespace cd
