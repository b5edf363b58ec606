#pragma once
// The game state that outlives scene loads: level number, colour theme, camera
// mode and base steering sensitivity, and the two game-state events.

#include <vector>

#include "gamestate/Event.h"
#include "platform/core/Component.h"
#include "platform/core/EngineLocal.h"

class GameManager : public cd::Component {
  CD_COMPONENT(GameManager)
 public:
  /// The engine's game-state object created last (empty until the first
  /// creation, and empty again once that object is destroyed).
  static cd::InstanceRef<GameManager> Instance;

  int LevelNumber() const { return levelNumber_; }
  void setLevelNumber(int v) { levelNumber_ = v; }
  /// Colour theme 1..3; 0 while none has been chosen.
  int CamNumber() const { return camNumber_; }
  void setCamNumber(int v) { camNumber_ = v; }
  /// false: the main camera rig is in use; true: the second one.
  bool isActiveCam() const { return isActiveCam_; }
  void setIsActiveCam(bool v) { isActiveCam_ = v; }

  /// Request to move the level number by the argument.
  Event<int> levelRestart;
  /// The level number or the level state changed.
  Event<> levelUpdate;

  /// Base steering sensitivity handed to every runner controller.
  float mouseSpeed = 0.5f;

  void Awake() override;
  void OnDestroy() override;
  /// LevelNumber += value; then levelUpdate, if it has subscribers.
  void LeverRestart(int value);

  /// The latest race time of a level in this run (won or lost), for the
  /// ending's total; level numbers from 1.
  void NoteRaceTime(int level, float seconds);
  /// The sum of the noted times, one per level raced since the last ending.
  float TotalRaceTime() const;
  int LevelsRaced() const;
  /// The last level was raced: the result panel's button shows the ending
  /// (with the total) before level 1.
  bool endingDue() const { return endingDue_; }
  void setEndingDue(bool due) { endingDue_ = due; }
  /// The noted times by level - 1; negative: not raced.
  const std::vector<float>& raceTimes() const { return raceTimes_; }
  /// Forgets the noted times and the due ending (once the ending was shown).
  void ClearRaceTimes();

 private:
  int levelNumber_ = 0;
  std::vector<float> raceTimes_;  // by level - 1; negative: not raced
  bool endingDue_ = false;
  int camNumber_ = 0;
  bool isActiveCam_ = false;
  Event<int>::Token leverRestartToken_ = 0;
};
