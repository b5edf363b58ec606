/*
 * Writes the level number into a label by polling the game state each frame, not by listening to
 * levelUpdate, so a number set through setLevelNumber, which raises no event, shows too.
 */
#include "gamestate/LevelButton.h"

#include <string>

#include "gamestate/GameManager.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

CD_REGISTER_COMPONENT(LevelButton)

void LevelButton::Describe(cd::TypeBuilder<LevelButton>& t) { t.Field("text", &LevelButton::text); }

void LevelButton::Update() {
  cd::Text& label = *text;
  const int level = GameManager::Instance->LevelNumber();
  if (shown_.IsShowing(label, level)) return;
  shown_.Show(label, level, "Level " + std::to_string(level));
}
