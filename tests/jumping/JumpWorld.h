#pragma once
// The runner world with a jumping hero: the runner prefab's jump path (three
// points under a root on the hero, the middle one set by the jump logic), its
// flight, jump logic and water and turbo effects, and pads to hit.

#include <string>

#include "jumping/Jumping.h"
#include "jumping/ParabolaController.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "tests/runners/RunnerWorld.h"
#include "track/Tramoline.h"

namespace jump_test {

using cd::GameObject;
using cd::Vector3;

// The prefab's numbers: arcs 1.5, 2.5 and 3.5 high, 8 units long.
constexpr float kFirst = 1.5f;
constexpr float kSecond = 2.5f;
constexpr float kThird = 3.5f;
constexpr float kArcLength = 8.0f;

struct Hero {
  runner_test::Runner runner;
  Jumping* jumping = nullptr;
  ParabolaController* flight = nullptr;
  GameObject* middle = nullptr;
  cd::ParticleSystem* turbo = nullptr;
  cd::ParticleSystem* water = nullptr;
};

/// The hero at (x, z), registered as the registry's Player, with the prefab's
/// jump logic, flight and effects; the flight starts at startSpeed and the
/// chain speeds it up to maxSpeed.
inline Hero AddHero(runner_test::RunnerWorld& w, float x = 0, float z = 0, float forvardSpeed = 0, float startSpeed = 5,
                    float maxSpeed = 10) {
  Hero h;
  h.runner = w.AddRunner("Hero", x, z, forvardSpeed);
  w.registry->setPlayer(cd::Ref<GameObject>(h.runner.go));
  h.jumping = &cd::RequireComponent<Jumping>(*h.runner.go);
  h.flight = &cd::RequireComponent<ParabolaController>(*h.runner.go);
  h.flight->Speed = startSpeed;
  h.jumping->maxParabolaSpeed = maxSpeed;
  h.middle = h.jumping->middleParabola.get();
  // The turbo effect comes first below the hero: the jump logic plays the
  // first particle system it finds there.
  h.turbo = h.runner.go->GetComponentInChildren<cd::ParticleSystem>();
  h.water = h.jumping->PSWater.get();
  return h;
}

/// A trampoline pad: its top at y = 0 over (x, z), tagged "Jump", with its
/// animator and three effect objects.
struct Pad {
  GameObject* go = nullptr;
  Tramoline* trampoline = nullptr;
  GameObject* fx[3] = {};
};

inline Pad AddPad(runner_test::RunnerWorld& w, const std::string& name, Vector3 top, bool solid = true) {
  Pad p;
  p.go = w.world.Create(name, top);
  p.go->setTag("Jump");
  if (solid) {
    auto* box = p.go->AddComponent<cd::BoxCollider>();
    box->setSize({1.2f, 0.2f, 1.2f});
    box->setCenter({0, -0.1f, 0});
  }
  auto* anim = p.go->AddComponent<cd::Animator>();
  p.trampoline = p.go->AddComponent<Tramoline>();
  p.trampoline->anim = anim;
  for (int i = 0; i < 3; ++i) {
    p.fx[i] = w.world.Create(name + "FX" + std::to_string(i));
    p.fx[i]->SetParent(p.go, false);
    p.trampoline->_fx.emplace_back(p.fx[i]);
  }
  return p;
}

/// An object that only carries a tag: contacts are handed to the jump logic
/// by hand, and physics never reports one of its own.
inline GameObject* Tagged(runner_test::RunnerWorld& w, const std::string& name, const std::string& tag,
                          Vector3 at = {}) {
  GameObject* go = w.world.Create(name, at);
  go->setTag(tag);
  return go;
}

inline cd::Collision Touching(GameObject* other) {
  cd::Collision c;
  c.gameObject = other;
  c.collider = other->GetComponent<cd::Collider>();
  return c;
}

}  // namespace jump_test
