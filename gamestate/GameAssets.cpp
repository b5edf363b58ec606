/*
 * Holds the scene's shared objects so that other code can reach them through one instance, and
 * sets the scene up from the game state when it wakes. Awake publishes the instance first, then
 * switches on one level root and one camera rig to match GameManager. Finish wraps the level
 * number by the size of the same level list that is walked here.
 */
#include "gamestate/GameAssets.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

cd::InstanceRef<GameAssets> GameAssets::Instance;

CD_REGISTER_COMPONENT(GameAssets)

void GameAssets::Describe(cd::TypeBuilder<GameAssets>& t) {
  // The strings are separate from the C++ names: renaming a member alone leaves its registered
  // name as it was.
  t.Field("_player", &GameAssets::_player)
      .Field("_enemy", &GameAssets::_enemy)
      .Field("_winPannel", &GameAssets::_winPannel)
      .Field("_turboMenu", &GameAssets::_turboMenu)
      .Field("_turbo", &GameAssets::_turbo)
      .Field("_buttons", &GameAssets::_buttons)
      .Field("_jumpXButton", &GameAssets::_jumpXButton)
      .Field("_turboButton", &GameAssets::_turboButton)
      .Field("_levelButton", &GameAssets::_levelButton)
      .Field("_tapToPlay", &GameAssets::_tapToPlay)
      .Field("_character", &GameAssets::_character)
      .Field("_characterAnim", &GameAssets::_characterAnim)
      .Field("_trampoline", &GameAssets::_trampoline)
      .Field("_sceneObjects", &GameAssets::_sceneObjects)
      .Field("_mainCamera", &GameAssets::_mainCamera)
      .Field("_mainCam2", &GameAssets::_mainCam2)
      .Field("_mainCam3", &GameAssets::_mainCam3)
      .Field("_mainCamRig", &GameAssets::_mainCamRig)
      .Field("_secondCamRig", &GameAssets::_secondCamRig)
      .Field("_levels", &GameAssets::_levels)
      .Field("_level", &GameAssets::_level)
      .Field("_roadPrefab", &GameAssets::_roadPrefab)
      .Field("_mat1", &GameAssets::_mat1)
      .Field("_mat2", &GameAssets::_mat2)
      .Field("_mat3", &GameAssets::_mat3)
      .Field("_roadmat1", &GameAssets::_roadmat1)
      .Field("_roadmat2", &GameAssets::_roadmat2)
      .Field("_roadmat3", &GameAssets::_roadmat3)
      .Field("_citymat1", &GameAssets::_citymat1)
      .Field("_citymat2", &GameAssets::_citymat2)
      .Field("_citymat3", &GameAssets::_citymat3)
      .Field("_confetti", &GameAssets::_confetti)
      .Field("_finishLine", &GameAssets::_finishLine)
      .Field("_finishPlace", &GameAssets::_finishPlace);
}

void GameAssets::Awake() {
  // Both references name this same object and are set before the early return below, so they hold
  // even without a game state. A later GameAssets that wakes replaces them.
  Instance = cd::Ref<GameAssets>(this);
  RunnerScene::Instance = cd::Ref<RunnerScene>(this);
  GameManager* state = GameManager::Instance.get();
  // Without a game state the scene keeps the layout it was built with.
  if (!state) return;
  ActivateLevel(*state);
  ApplyCameraMode(*state);
}

// Read from the game state on every call, so a changed mouseSpeed counts at once. Unlike Awake,
// this needs a GameManager to exist.
float GameAssets::BaseSensitivity() const { return GameManager::Instance->mouseSpeed; }

void GameAssets::ActivateLevel(const GameManager& state) {
  int n = 1;
  // Roots are counted from 1. With three roots and level 2, the first and third end up off, and
  // the second is switched off and then on. A number outside 1 to the list's size leaves every
  // root off.
  for (const Object& level : _levels) {
    level->SetActive(false);
    if (n == state.LevelNumber()) level->SetActive(true);
    ++n;
    // Written once per entry, so after the pass it reads the number of entries
    // plus one; the HUD's own labels show the level number.
    _level->setText(std::to_string(n));
  }
}

void GameAssets::ApplyCameraMode(const GameManager& state) {
  // The rigs get opposite values, so one is on and the other off whichever way the flag stands;
  // true gives the same arrangement as Buttons::ChangeCam.
  _mainCamRig->SetActive(!state.isActiveCam());
  _secondCamRig->SetActive(state.isActiveCam());
}
