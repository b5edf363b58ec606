/*
 * Connects the settings panel's buttons to the game state, the ghost setting and the scene loader,
 * and keeps its labels current. A level press raises levelRestart; the game state changes its
 * number and raises levelUpdate, which comes back here as LevelUpdate. The sensitivity label is
 * polled each frame instead, because it shows a value held by the runner.
 */
#include "gamestate/OnLevelButton.h"

#include <string>

#include "gamestate/BestTimes.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GhostSetting.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Text.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(OnLevelButton)

void OnLevelButton::Describe(cd::TypeBuilder<OnLevelButton>& t) {
  t.Field("textLevel", &OnLevelButton::textLevel)
      .Field("Cam", &OnLevelButton::Cam)
      .Field("Sensa", &OnLevelButton::Sensa)
      .Field("Ghost", &OnLevelButton::Ghost)
      .Method("OnClick", &OnLevelButton::OnClick)
      .Method("OnRestartLevel", &OnLevelButton::OnRestartLevel)
      .Method("OnResetBest", &OnLevelButton::OnResetBest)
      .Method("ChangeCam", &OnLevelButton::ChangeCam)
      .Method("MousePlus", &OnLevelButton::MousePlus)
      .Method("MouseMinus", &OnLevelButton::MouseMinus)
      .Method("ToggleGhost", &OnLevelButton::ToggleGhost)
      .Method("LevelUpdate", &OnLevelButton::LevelUpdate);
}

void OnLevelButton::Start() {
  // Remembers the object subscribed to, because Instance may name a later one by the time
  // OnDestroy runs, and the token belongs to this one's event.
  subscribedTo_ = GameManager::Instance;
  levelUpdateToken_ = subscribedTo_->levelUpdate.Subscribe([this] { LevelUpdate(); });
  if (Ghost) Ghost->setText(GhostSetting::Caption(GhostSetting::Enabled()));
}

// Gives the level label its first text as well, since Start only subscribes.
void OnLevelButton::OnEnable() { LevelUpdate(); }

void OnLevelButton::Update() {
  // The runner's working sensitivity, which it copies from the game state at its own moments.
  MoveHero& runner = cd::RequireComponent<MoveHero>(*GameAssets::Instance->Player());
  cd::Text& label = *Sensa;
  const float sensitivity = runner.MouseSensivity();
  if (shownSensitivity_.IsShowing(label, sensitivity)) return;
  shownSensitivity_.Show(label, sensitivity, cd::FormatGeneral(sensitivity));
}

void OnLevelButton::OnDestroy() {
  if (GameManager* state = subscribedTo_.get()) state->levelUpdate.Unsubscribe(levelUpdateToken_);
}

void OnLevelButton::OnClick(bool isNext) {
  GameManager& state = *GameManager::Instance;
  if (state.levelRestart.hasSubscribers()) state.levelRestart.Raise(isNext ? 1 : -1);
}

// The level number stays as it is, so the loaded scene lays out the same level again.
void OnLevelButton::OnRestartLevel() { cd::Scenes::LoadAsync(1); }

void OnLevelButton::OnResetBest() {
  // The registry's level list supplies how many levels to forget.
  BestTimes::Forget(static_cast<int>(GameAssets::Instance->Levels().size()));
  cd::Log::Info("best times reset");
}

void OnLevelButton::ChangeCam() {
  GameManager& state = *GameManager::Instance;
  // The state flips first and both rigs are then set from it, so one is on and the other off: from
  // false, the main rig goes off and the second one on.
  state.setIsActiveCam(!state.isActiveCam());
  GameAssets& registry = *GameAssets::Instance;
  registry.MainCamRig()->SetActive(!state.isActiveCam());
  registry.SecondCamRig()->SetActive(state.isActiveCam());
  // The label follows its own flag, not the game state's: the first press after
  // a scene load always reads "CinematicCam".
  Cam->setText(_camBool ? "Cam" : "CinematicCam");
  _camBool = !_camBool;
}

void OnLevelButton::MousePlus() {
  // Changes the base value only. The label shows the runner's own value, so it moves once the
  // runner has copied the new base, not with the press itself.
  GameManager::Instance->mouseSpeed += 0.1f;
  cd::Log::Debug("+");
}

void OnLevelButton::MouseMinus() {
  GameManager::Instance->mouseSpeed -= 0.1f;
  cd::Log::Debug("-");
}

void OnLevelButton::ToggleGhost() {
  GhostSetting::SetEnabled(!GhostSetting::Enabled());
  // Reads the setting back after storing it, so the caption shows what the settings hold.
  if (Ghost) Ghost->setText(GhostSetting::Caption(GhostSetting::Enabled()));
}

void OnLevelButton::LevelUpdate() {
  textLevel->setText("Level " + std::to_string(GameManager::Instance->LevelNumber()));
}
