#pragma once
// What a runner reads from the race around it: the hero's runner, the hero's
// model and the base steering sensitivity. The runners own this interface and
// the game state's registry (GameAssets) fills it in, so that the runners sit
// below the game state and never include it (docs/decisions.md, the layers).

#include "platform/core/Component.h"
#include "platform/core/EngineLocal.h"

class RunnerScene : public cd::Component {
 public:
  /// The registry of the scene loaded last (empty once its scene is gone).
  static cd::InstanceRef<RunnerScene> Instance;

  /// The hero's runner object, which the opponent never collides with.
  virtual cd::GameObject& HeroRunner() const = 0;
  /// The hero's model, which leans while it steers and levels when it does not.
  virtual cd::GameObject& HeroModel() const = 0;
  /// The sensitivity every runner steers with away from walls; the player
  /// changes it between races.
  virtual float BaseSensitivity() const = 0;
};
