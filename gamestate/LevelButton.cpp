/*
 * Reads the level number afresh on every update, so the label also follows setLevelNumber, which
 * raises no levelUpdate event.
 */
#include "gamestate/LevelButton.h"

#include <string>

#include "gamestate/GameManager.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

CD_REGISTER_COMPONENT(LevelButton)

void LevelButton::Describe(cd::TypeBuilder<LevelButton>& t) { t.Field("text", &LevelButton::text); }

void LevelButton::Update() { text->setText("Level " + std::to_string(GameManager::Instance->LevelNumber())); }
