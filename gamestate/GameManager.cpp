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
