#pragma once
// Particle systems: enough for confetti, water splashes and a turbo boost.

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace cd {

class ParticleSystem : public Component {
  CD_COMPONENT(ParticleSystem)
 public:
  ~ParticleSystem() override;

  void Play();
  void Stop();   // stops emitting; live particles fade out
  void Clear();  // removes live particles
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  bool playOnAwake = true;
  bool looping = true;
  float duration = 1.0f;
  float emissionRate = 10.0f;  // per second
  int burstCount = 0;          // emitted at once when played
  float lifetime = 1.0f;
  float speed = 3.0f;
  float spread = 30.0f;        // cone half-angle, degrees
  float gravity = 0.0f;        // multiplier of 9.81 down
  float size = 0.2f;
  Color startColor = Color::white();
  Color endColor = Color(1, 1, 1, 0);
  int seed = 1;

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0.0f;
    float life = 1.0f;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  void Awake() override;
  void Update() override;

 private:
  bool playing_ = false;
  float emitAccumulator_ = 0.0f;
  float playTime_ = 0.0f;
  unsigned rng_ = 1;
  std::vector<Particle> particles_;
};

}  // namespace cd
