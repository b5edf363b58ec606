/*
 * Plays particle systems in a test world and checks when particles appear, how long they live, how
 * many may exist and how they move and fade. Make places a system with its rate and burst at zero,
 * so a test turns on just what it measures, calls Play and steps frames. Expected counts follow
 * from rate, lifetime and a default step of a sixtieth of a second. The last test builds its own
 * system, because there activation has to start it.
 */
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

class Particles : public ::testing::Test {
 protected:
  // Settings that shape the burst must be changed before Play, which emits it immediately.
  ParticleSystem* Make(const char* name, int seed = 7) {
    auto* ps = world.Create(name, {0, 1, 0})->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->emissionRate = 0;
    ps->burstCount = 0;
    ps->lifetime = 1.0f;
    ps->seed = seed;
    ps->spread = 45;
    ps->speedJitter = 0.5f;
    return ps;
  }
  test::TestWorld world;
};

TEST_F(Particles, PlayEmitsTheBurstAtOnceAndAgainWhenPlayedWhilePlaying) {
  ParticleSystem* ps = Make("Confetti");
  ps->burstCount = 30;
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 30);
  world.Step(3);
  // A pooled splash handed out again restarts even if it is still playing.
  ps->Clear();
  // Still playing at this point, since Clear does not stop the system. The count is 30 and not 60
  // because Clear dropped the first burst.
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(Particles, StopEndsEmissionAndTheLiveOnesDieOut) {
  ParticleSystem* ps = Make("Turbo");
  ps->emissionRate = 60;
  ps->Play();
  world.Step(30);
  int live = ps->particleCount();
  // Half a second at 60 a second is about 30, and with a lifetime of one second none has died yet.
  // The range leaves room for rounding at the frame edges.
  EXPECT_GE(live, 28);
  EXPECT_LE(live, 31);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  int before = live;
  // 70 frames outlast the 60 of one lifetime, so even the youngest particle is gone by the end.
  for (int i = 0; i < 70; ++i) {
    world.Step();
    EXPECT_LE(ps->particleCount(), before);
    before = ps->particleCount();
  }
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, ClearRemovesTheLiveOnesButKeepsPlaying) {
  ParticleSystem* ps = Make("Splash");
  ps->emissionRate = 60;
  ps->burstCount = 10;
  ps->Play();
  world.Step(10);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  world.Step(10);
  EXPECT_GT(ps->particleCount(), 0);
}

TEST_F(Particles, AOneShotStopsAfterItsDurationAndNothingMovesAtTimeScaleZero) {
  ParticleSystem* ps = Make("Once");
  ps->looping = false;
  ps->duration = 0.25f;
  ps->emissionRate = 40;
  // Longer than the run, so no particle dies and the live count equals the number emitted.
  ps->lifetime = 5;
  ps->Play();
  world.Step(30);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_NEAR(ps->particleCount(), 10, 1);  // 40 a second for a quarter second

  // A copy, so the checks below compare against the old state and not the live particle.
  auto before = ps->particles()[0];
  Time::setTimeScale(0);
  world.Step(10);
  EXPECT_EQ(ps->particles()[0].position, before.position);
  EXPECT_EQ(ps->particles()[0].age, before.age);
}

TEST_F(Particles, TheSameSeedGivesTheSameParticles) {
  ParticleSystem* a = Make("A", 42);
  ParticleSystem* b = Make("B", 42);
  ParticleSystem* c = Make("C", 43);
  for (ParticleSystem* ps : {a, b, c}) {
    ps->burstCount = 20;
    ps->emissionRate = 30;
    ps->gravity = 1;
    ps->palette = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)};
    ps->Play();
  }
  world.Step(20);
  ASSERT_EQ(a->particleCount(), b->particleCount());
  // The loop below indexes all three systems by a's count, so the counts must agree first.
  ASSERT_EQ(a->particleCount(), c->particleCount());
  bool differs = false;
  for (int i = 0; i < a->particleCount(); ++i) {
    EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    EXPECT_EQ(a->particles()[i].color, b->particles()[i].color);
    differs = differs || !(a->particles()[i].position == c->particles()[i].position);
  }
  EXPECT_TRUE(differs) << "another seed gives other particles";
}

TEST_F(Particles, EmitsInsideTheConeAndFadesToTheEndColour) {
  ParticleSystem* ps = Make("Cone");
  ps->burstCount = 200;
  ps->spread = 20;
  ps->speed = 1;
  // Without jitter or gravity a particle keeps its launch velocity, so the cone and speed can
  // still be checked 30 frames later.
  ps->speedJitter = 0;
  ps->gravity = 0;
  ps->startColor = Color(1, 1, 1, 1);
  ps->endColor = Color(1, 0, 0, 0);
  ps->gameObject()->setEulerAngles({90, 0, 0});  // the cone axis (up) now points forward
  ps->Play();
  world.Step(30);  // half the lifetime
  for (const auto& p : ps->particles()) {
    Vector3 d = p.velocity.normalized();
    EXPECT_LE(Vector3::Angle(d, Vector3::forward()), 20.01f);
    EXPECT_NEAR(p.velocity.magnitude(), 1.0f, 1e-4f);
    Color c = ps->ColorOf(p);
    // Alpha and green both run from 1 to 0, so halfway is 0.5. One frame of age shifts them by
    // 1/60, about 0.017, which the tolerance covers.
    EXPECT_NEAR(c.a, 0.5f, 0.02f);
    EXPECT_NEAR(c.g, 0.5f, 0.02f);
  }
}

TEST_F(Particles, NeverMoreThanTheCap) {
  ParticleSystem* ps = Make("Capped");
  ps->maxParticles = 50;
  ps->burstCount = 80;
  // Nearly 17 new particles a frame would be due, and none of the old ones expires within the 10
  // frames, so no room opens up.
  ps->emissionRate = 1000;
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 50);
  world.Step(10);
  EXPECT_EQ(ps->particleCount(), 50);
}

TEST_F(Particles, PlaysOnAwakeWhenItsObjectIsActivated) {
  GameObject* go = world.Create("Pooled");
  // Deactivated before the component is added, so the burst and rate can be set before awakening
  // starts the system.
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->burstCount = 5;
  ps->emissionRate = 0;
  EXPECT_EQ(ps->particleCount(), 0);
  go->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 5);
}

}  // namespace
}  // namespace cd
