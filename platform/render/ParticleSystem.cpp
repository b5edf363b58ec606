#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"

namespace cd {
namespace {

constexpr float kGravity = 9.81f;

std::vector<ParticleSystem*>& registry() {
  struct Live {
    std::vector<ParticleSystem*> all;
  };
  return EngineLocal<Live>().all;
}

// Makes room for the particles of every system at the end of the frame that
// created it: for a scene's own systems that is the load. A system first
// enabled mid-race (a pooled copy, the finish confetti) then wakes without
// allocating. Only memory changes here, so its place among the services is
// not seen.
class ParticleRoom final : public EngineSystem {
 public:
  void EndFrame() override {
    if (!pending) return;
    pending = false;
    for (ParticleSystem* ps : registry()) {
      try {
        ps->MakeRoom();
      } catch (const std::exception&) {
        // A limit too large to reserve: the system's Awake reports it, as it always did.
      }
    }
  }
  bool pending = false;
};

// Two unit vectors at right angles to `axis` (a unit vector).
void Basis(Vector3 axis, Vector3& a, Vector3& b) {
  // The helper must not be nearly parallel to the axis, or the cross product would shrink towards
  // zero: an upright axis takes right instead of up.
  Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3::up() : Vector3::right();
  a = Vector3::Cross(axis, helper).normalized();
  b = Vector3::Cross(axis, a);
}

}  // namespace

CD_REGISTER_COMPONENT(ParticleSystem)

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("looping", &ParticleSystem::looping)
      .Field("duration", &ParticleSystem::duration)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("lifetime", &ParticleSystem::lifetime)
      .Field("speed", &ParticleSystem::speed)
      .Field("speedJitter", &ParticleSystem::speedJitter)
      .Field("spread", &ParticleSystem::spread)
      .Field("direction", &ParticleSystem::direction)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("gravity", &ParticleSystem::gravity)
      .Field("size", &ParticleSystem::size)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("palette", &ParticleSystem::palette)
      .Field("round", &ParticleSystem::round)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("seed", &ParticleSystem::seed)
      .Method("Play", &ParticleSystem::Play)
      .Method("Stop", &ParticleSystem::Stop)
      .Method("Clear", &ParticleSystem::Clear);
}

ParticleSystem::ParticleSystem() {
  registryIndex_ = registry().size();
  registry().push_back(this);
  if (Engine* engine = Engine::Current()) engine->System<ParticleRoom>().pending = true;
}

ParticleSystem::~ParticleSystem() {
  auto& all = registry();
  ParticleSystem* last = all.back();
  all[registryIndex_] = last;
  last->registryIndex_ = registryIndex_;
  all.pop_back();
}

const std::vector<ParticleSystem*>& ParticleSystem::All() { return registry(); }

void ParticleSystem::Reseed() {
  // xorshift has one state it cannot leave: zero.
  rng_ = static_cast<unsigned>(seed) * 2654435761u;
  // The multiplier is odd, so in 32-bit arithmetic seed 0 is the one seed that gives 0.
  if (rng_ == 0) rng_ = 0x9e3779b9u;
  seededWith_ = seed;
  seeded_ = true;
}

void ParticleSystem::MakeRoom() { particles_.reserve(static_cast<std::size_t>(std::max(0, maxParticles))); }

void ParticleSystem::Awake() {
  Reseed();
  // Usually there already; a limit raised since then gets its room here.
  MakeRoom();
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  // A seed set after the system woke (code that adds the component and then
  // sets its fields) still decides the particles.
  if (!seeded_ || seed != seededWith_) Reseed();
  // maxParticles may have been raised since Awake reserved the room.
  if (particles_.capacity() < static_cast<std::size_t>(std::max(0, maxParticles))) {
    particles_.reserve(static_cast<std::size_t>(maxParticles));
  }
  playing_ = true;
  playTime_ = 0.0f;
  emitAccumulator_ = 0.0f;
  Emit(burstCount);
}

void ParticleSystem::Stop() {
  playing_ = false;
  emitAccumulator_ = 0.0f;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// One xorshift step. The upper 24 bits fit a float exactly, so the result is at least 0 and stays
// below 1; the largest is 16777215 / 16777216.
float ParticleSystem::Random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  float t = p.life > 0 ? Mathf::Clamp01(p.age / p.life) : 1.0f;
  // With a palette the particle keeps its own hue and just its alpha moves, towards endColor's.
  Color end = palette.empty() ? endColor : Color(p.color.r, p.color.g, p.color.b, endColor.a);
  return Color::Lerp(p.color, end, t);
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  const GameObject* go = gameObject();
  Vector3 origin = go->position();
  Vector3 axis = (go->rotation() * direction).normalized();
  // A unit axis has squared length 1; a much shorter result means there was no usable direction,
  // and world up takes its place.
  if (axis.sqrMagnitude() < 0.5f) axis = Vector3::up();
  Vector3 a, b;
  Basis(axis, a, b);
  // Spread 0 gives 1, so every particle follows the axis; 180 gives -1, which covers the whole
  // sphere.
  const float cosSpread = std::cos(Mathf::Clamp(spread, 0.0f, 180.0f) * Mathf::Deg2Rad);
  const auto limit = static_cast<std::size_t>(std::max(0, maxParticles));
  // Particles over the limit are dropped, not saved up for a later frame.
  for (int i = 0; i < count && particles_.size() < limit; ++i) {
    // Uniform over the cone's cap: cos(theta) is uniform between cosSpread and 1.
    float cosTheta = 1.0f - Random01() * (1.0f - cosSpread);
    // Rounding could push the difference just below zero, and its square root would then be NaN.
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = Random01() * 2.0f * Mathf::Pi;
    Vector3 dir = axis * cosTheta + (a * std::cos(phi) + b * std::sin(phi)) * sinTheta;
    // A speedJitter of 0.25 gives factors between 0.75 and 1, so jitter slows particles and never
    // speeds them up.
    float jitter = 1.0f - Mathf::Clamp01(speedJitter) * Random01();

    Particle p;
    p.position = origin;
    if (shapeRadius > 0) {
      Vector3 offset(Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1);
      p.position += offset * shapeRadius;
    }
    p.velocity = dir * (speed * jitter);
    p.life = std::max(1e-3f, lifetime);
    p.color = startColor;
    if (!palette.empty()) {
      // With 4 colours a draw of 0.6 gives 2.4, so index 2. The min keeps the index in range
      // should the product round up to the size.
      auto pick =
          std::min(palette.size() - 1, static_cast<std::size_t>(Random01() * static_cast<float>(palette.size())));
      p.color = palette[pick];
      p.color.a = startColor.a;
    }
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  const Vector3 fall = Vector3::down() * (gravity * kGravity * dt);
  // Compacts in place: kept never passes i, so no unread particle is overwritten and the survivors
  // keep their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) continue;
    p.velocity += fall;
    p.position += p.velocity * dt;
    particles_[kept++] = p;
  }
  particles_.resize(kept);

  // Comes after the movement, so the particles of a stopped system still live out their time.
  if (!playing_) return;
  float emitTime = dt;
  float before = playTime_;
  playTime_ += dt;
  if (!looping && playTime_ >= duration) {
    // Counts just the part of the step inside the cycle: with duration 1, 0.9 s played and a step
    // of 0.3, about 0.1 s of emission is left.
    emitTime = std::max(0.0f, duration - before);
    playing_ = false;
  }
  emitAccumulator_ += std::max(0.0f, emissionRate) * emitTime;
  // The fraction is carried over: rate 16 with steps of 1/64 s adds 0.25 a frame, so one particle
  // appears every fourth frame.
  int due = static_cast<int>(emitAccumulator_);
  emitAccumulator_ -= static_cast<float>(due);
  Emit(due);
  // A looping system bursts again at the start of every cycle.
  if (looping && duration > 0) {
    // A long step can cross several cycles: duration 1, 0.5 s played and a step of 2 give 2.5, so
    // two bursts and 0.5 left over.
    while (playTime_ >= duration) {
      playTime_ -= duration;
      Emit(burstCount);
    }
  }
}

}  // namespace cd
