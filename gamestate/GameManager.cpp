/*
 * Holds the state of a run across scene loads: the level number, which requests on levelRestart
 * move, and the race times noted per level. A raised request runs LeverRestart, which changes the
 * number before it raises levelUpdate, so listeners read the new number.
 */
#include "gamestate/GameManager.h"

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

cd::InstanceRef<GameManager> GameManager::Instance;

CD_REGISTER_COMPONENT(GameManager)

void GameManager::Describe(cd::TypeBuilder<GameManager>& t) {
  t.Field("mouseSpeed", &GameManager::mouseSpeed).Method("LeverRestart", &GameManager::LeverRestart);
}

void GameManager::Awake() {
  // No test for an existing instance: the object created last is the instance.
  Instance = cd::Ref<GameManager>(this);
  gameObject()->DontDestroyOnLoad();
  levelNumber_ = 1;
  leverRestartToken_ = levelRestart.Subscribe([this](int value) { LeverRestart(value); });
}

void GameManager::OnDestroy() { levelRestart.Unsubscribe(leverRestartToken_); }

void GameManager::LeverRestart(int value) {
  // No bounds: the number may reach 0, go negative or pass the last level.
  levelNumber_ += value;
  if (levelUpdate.hasSubscribers()) levelUpdate.Raise();
}

void GameManager::NoteRaceTime(int level, float seconds) {
  if (level < 1) return;
  // Grows the list up to this level and marks the levels skipped as not raced: noting level 3
  // first gives -1, -1 and then the time.
  if (raceTimes_.size() < static_cast<std::size_t>(level)) raceTimes_.resize(level, -1.0f);
  raceTimes_[level - 1] = seconds;
}

float GameManager::TotalRaceTime() const {
  float total = 0.0f;
  // A time of exactly 0 counts as raced here and in LevelsRaced; only negative entries are left
  // out.
  for (float t : raceTimes_) total += t >= 0.0f ? t : 0.0f;
  return total;
}

int GameManager::LevelsRaced() const {
  int n = 0;
  for (float t : raceTimes_) n += t >= 0.0f ? 1 : 0;
  return n;
}

void GameManager::ClearRaceTimes() {
  raceTimes_.clear();
  endingDue_ = false;
}
