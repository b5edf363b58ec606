#pragma once
// The registry of a gameplay scene's important objects. On creation it lays
// out the level: only the level root numbered by the game state is active, and
// the camera rigs follow the stored camera mode. It is also what the runners
// read of the race (RunnerScene).

#include <memory>
#include <vector>

#include "gamestate/GameManager.h"
#include "platform/core/Component.h"
#include "platform/core/EngineLocal.h"
#include "platform/render/Material.h"
#include "runners/RunnerScene.h"

namespace cd {
class Animator;
class Button;
class Text;
}  // namespace cd

class GameAssets : public RunnerScene {
  CD_COMPONENT(GameAssets)
 public:
  /// The registry of the scene loaded last (empty once its scene is gone).
  static cd::InstanceRef<GameAssets> Instance;

  void Awake() override;

  cd::GameObject& HeroRunner() const override { return *_player; }
  cd::GameObject& HeroModel() const override { return *_character; }
  /// The game state's (GameManager::mouseSpeed).
  float BaseSensitivity() const override;

#define CD_REGISTRY_ENTRY(Type, Property, field)    \
 public:                                            \
  const Type& Property() const { return field; }    \
  void set##Property(Type value) { field = value; } \
                                                    \
 private:                                           \
  Type field{};

  using Object = cd::Ref<cd::GameObject>;
  using MaterialRef = std::shared_ptr<cd::Material>;

  // A new entry also needs a line in Describe, under its field name. Accessor and field names can
  // differ: MainCameraCol2 reads _mainCam2, and LevelNumber returns a text label, not the number
  // held by GameManager. Getters return copies, so changing the vector from Levels() does not
  // alter the registry.
  CD_REGISTRY_ENTRY(Object, Player, _player)
  CD_REGISTRY_ENTRY(Object, Enemy, _enemy)
  CD_REGISTRY_ENTRY(Object, WinPannel, _winPannel)
  CD_REGISTRY_ENTRY(Object, TurboMenu, _turboMenu)
  CD_REGISTRY_ENTRY(Object, Turbo, _turbo)
  CD_REGISTRY_ENTRY(Object, Buttons, _buttons)
  CD_REGISTRY_ENTRY(cd::Ref<cd::Button>, JumpX, _jumpXButton)
  CD_REGISTRY_ENTRY(cd::Ref<cd::Button>, TurboButton, _turboButton)
  CD_REGISTRY_ENTRY(cd::Ref<cd::Button>, LevelButton, _levelButton)
  CD_REGISTRY_ENTRY(Object, TapToPlay, _tapToPlay)
  CD_REGISTRY_ENTRY(Object, Character, _character)
  CD_REGISTRY_ENTRY(cd::Ref<cd::Animator>, CharacterAnimator, _characterAnim)
  CD_REGISTRY_ENTRY(Object, Trampoline, _trampoline)
  CD_REGISTRY_ENTRY(Object, SceneObjects, _sceneObjects)
  CD_REGISTRY_ENTRY(Object, MainCamera, _mainCamera)
  CD_REGISTRY_ENTRY(Object, MainCameraCol2, _mainCam2)
  CD_REGISTRY_ENTRY(Object, MainCameraCol3, _mainCam3)
  CD_REGISTRY_ENTRY(Object, MainCamRig, _mainCamRig)
  CD_REGISTRY_ENTRY(Object, SecondCamRig, _secondCamRig)
  CD_REGISTRY_ENTRY(std::vector<Object>, Levels, _levels)
  CD_REGISTRY_ENTRY(cd::Ref<cd::Text>, LevelNumber, _level)
  CD_REGISTRY_ENTRY(Object, RoadPrefab, _roadPrefab)
  CD_REGISTRY_ENTRY(MaterialRef, Mat1, _mat1)
  CD_REGISTRY_ENTRY(MaterialRef, Mat2, _mat2)
  CD_REGISTRY_ENTRY(MaterialRef, Mat3, _mat3)
  CD_REGISTRY_ENTRY(MaterialRef, Roadmat1, _roadmat1)
  CD_REGISTRY_ENTRY(MaterialRef, Roadmat2, _roadmat2)
  CD_REGISTRY_ENTRY(MaterialRef, Roadmat3, _roadmat3)
  CD_REGISTRY_ENTRY(MaterialRef, Citymat1, _citymat1)
  CD_REGISTRY_ENTRY(MaterialRef, Citymat2, _citymat2)
  CD_REGISTRY_ENTRY(MaterialRef, Citymat3, _citymat3)
  CD_REGISTRY_ENTRY(Object, Confetti, _confetti)
  CD_REGISTRY_ENTRY(Object, FinishLine, _finishLine)
  CD_REGISTRY_ENTRY(Object, FinishPlace, _finishPlace)

#undef CD_REGISTRY_ENTRY

 private:
  // Needs every entry of _levels assigned, and the label too when there are levels.
  void ActivateLevel(const GameManager& state);
  // False selects the main rig, true the second.
  void ApplyCameraMode(const GameManager& state);
};
