/*
 * Handles a press in two stages. While the ending is due and its panel hidden, it writes the
 * total, clears the noted times and swaps the panels; the following press finds nothing due and
 * loads the scene.
 */
#include "gamestate/winPannel.h"

#include <cstdio>

#include "gamestate/GameManager.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Text.h"

CD_REGISTER_COMPONENT(winPannel)

void winPannel::Describe(cd::TypeBuilder<winPannel>& t) {
  t.Field("ending", &winPannel::ending).Field("total", &winPannel::total).Method("Win", &winPannel::Win);
}

void winPannel::Win() {
  GameManager* state = GameManager::Instance.get();
  cd::GameObject* panel = ending.get();
  if (state && state->endingDue() && panel && !panel->activeSelf()) {
    if (cd::Text* line = total.get()) {
      char text[96];
      const int levels = state->LevelsRaced();
      // Two levels of 30.5 s and 41.25 s read "2 levels in 71.75 s".
      std::snprintf(text, sizeof text, "%d %s in %.2f s", levels, levels == 1 ? "level" : "levels",
                    static_cast<double>(state->TotalRaceTime()));
      line->setText(text);
    }
    // Must come after the text is built, since it empties the times that the count and total are
    // taken from.
    state->ClearRaceTimes();
    panel->SetActive(true);
    gameObject()->SetActive(false);
    return;
  }
  cd::Scenes::Load("SimpleSceneGD");
}
