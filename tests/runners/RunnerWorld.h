#pragma once
// A small race world for the runner tests: game state, registry with the
// character model, a main camera looking down the track, flat ground, and
// runners instanced from the runner prefab, each with a look target.
// Header-only so that the track tests can build the same runners.

#include <gtest/gtest.h>

#include <string>

#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "jumping/Jumping.h"
#include "jumping/ParabolaController.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Trace.h"
#include "platform/input/InputEvents.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "runners/GravityCastom.h"
#include "runners/MoveHero.h"
#include "tests/support/Boxes.h"
#include "tests/support/TestWorld.h"

namespace runner_test {

using cd::GameObject;
using cd::Vector2;
using cd::Vector3;

struct Runner {
  GameObject* go = nullptr;
  MoveHero* move = nullptr;
  cd::Rigidbody* rb = nullptr;
  GameObject* crown = nullptr;
  GameObject* look = nullptr;
};

// Pivot height of a runner resting on the ground (ground top at y = 0).
constexpr float kRestY = 0.1f;

class RunnerWorld {
 public:
  explicit RunnerWorld(float mouseSpeed = 0.5f) {
    cd::Trace::CaptureInMemory();
    // The registry first: without a game state it lays out nothing, so it
    // needs no level roots or camera rigs here.
    GameObject* registryObject = world.Create("Registry");
    registry = registryObject->AddComponent<GameAssets>();
    model = world.Create("Model");
    registry->setCharacter(cd::Ref<GameObject>(model));
    state = world.Create("GameManager")->AddComponent<GameManager>();
    state->mouseSpeed = mouseSpeed;
    camera = world.Create("Main Camera", {0, 3, -5});
    camera->setTag("MainCamera");
    ground = AddBox("Ground", "Ground", {0, -0.5f, 40}, {40, 1, 120});
  }

  cd::test::TestWorld world;
  GameManager* state = nullptr;
  GameAssets* registry = nullptr;
  GameObject* model = nullptr;
  GameObject* camera = nullptr;
  GameObject* ground = nullptr;

  /// A runner from the runner prefab, at rest on the ground at (x, z). Its
  /// enemy is a marker far behind unless set otherwise. An opponent's jump
  /// logic and flight are switched off, as the level scenes do.
  Runner AddRunner(const std::string& name, float x = 0, float z = 0, float forvardSpeed = 0, bool isEnemy = false) {
    Runner r;
    r.go =
        cd::Instantiate(*cd::SceneLoader::Template("prefabs/Runner.yaml"), {x, kRestY, z}, cd::Quaternion::identity());
    r.go->setName(name);
    r.move = &cd::RequireComponent<MoveHero>(*r.go);
    r.rb = &cd::RequireComponent<cd::Rigidbody>(*r.go);
    r.crown = r.move->crown.get();
    r.look = world.Create(name + "Look", {x, kRestY, z});
    r.move->enemy = world.Create(name + "Rival", {x, 0, -1000});
    r.move->objectLook = r.look;
    r.move->forvardSpeed = forvardSpeed;
    r.move->isEnemy = isEnemy;
    if (isEnemy) SwitchOffJumping(r);
    return r;
  }

  /// Switches off the runner's jump logic and flight, for tests of the runner
  /// controller's own answers to contacts (the jump logic answers some too).
  static void SwitchOffJumping(const Runner& r) {
    cd::RequireComponent<Jumping>(*r.go).setEnabled(false);
    cd::RequireComponent<ParabolaController>(*r.go).setEnabled(false);
  }

  GameObject* AddBox(const std::string& name, const std::string& tag, Vector3 center, Vector3 size,
                     bool trigger = false) {
    return cd::test::AddBox(world, name, tag, center, size, trigger);
  }

  void Step(int frames = 1, float dt = 1.0f / 60.0f) { world.Step(frames, dt); }

  // The primary pointer (mouse button 0), delivered with the next frame.
  static void Press(Vector2 at) { cd::InputService::Push({cd::InputEventKind::PointerDown, at}); }
  static void MoveTo(Vector2 at) { cd::InputService::Push({cd::InputEventKind::PointerMove, at}); }
  static void Release(Vector2 at) { cd::InputService::Push({cd::InputEventKind::PointerUp, at}); }

  /// Animator triggers set on an object so far.
  static int Triggers(const std::string& object, const std::string& param) {
    return CountTrace("\"ev\":\"trigger\",\"obj\":" + cd::Trace::Quote(object) +
                      ",\"param\":" + cd::Trace::Quote(param));
  }
  static int CountTrace(const std::string& text) {
    int n = 0;
    for (const std::string& line : cd::Trace::Lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
};

// The runner's inner state, read the way the console's inspector reads it:
// through the component's declared fields.
inline std::string Shown(const cd::Component& c, const char* field) {
  const cd::FieldInfo* info = c.type().FindField(field);
  EXPECT_NE(info, nullptr) << "no field " << field;
  return info ? info->Show(c) : std::string();
}
inline float FloatField(const cd::Component& c, const char* field) { return std::stof(Shown(c, field)); }
inline bool BoolField(const cd::Component& c, const char* field) { return Shown(c, field) == "true"; }

/// The coordinate of a position that runs across the face.
inline float Across(Vector3 p, StateRotation face) {
  return face == StateRotation::Right || face == StateRotation::Left ? p.z : p.x;
}

inline const char* FaceName(StateRotation s) { return StateRotationNames()[static_cast<int>(s)].c_str(); }

}  // namespace runner_test
