/*
 * Start stops game time and StartTheGame lets it run again; the other handlers switch scenes,
 * camera rigs, colour themes or developer mode. They reach the scene's objects through
 * GameAssets::Instance, and the remembered theme through GameManager::Instance, so both must be
 * set before these methods run.
 */
#include "gamestate/Buttons.h"

#include "debugpanel/DeveloperMode.h"
#include "gamestate/ColorTheme.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

CD_REGISTER_COMPONENT(Buttons)

void Buttons::Describe(cd::TypeBuilder<Buttons>& t) {
  t.Field("Roads", &Buttons::Roads)
      .Field("City", &Buttons::City)
      .Method("StartTheGame", &Buttons::StartTheGame)
      .Method("Restart", &Buttons::Restart)
      .Method("TimedRestart", &Buttons::TimedRestart)
      .Method("ShowButtons", &Buttons::ShowButtons)
      .Method("ChangeCam", &Buttons::ChangeCam)
      .Method("Col1", &Buttons::Col1)
      .Method("Col2", &Buttons::Col2)
      .Method("Col3", &Buttons::Col3);
}

namespace {

struct ChainLink {
  const char* from;
  const char* to;
};

// The last row leads back to the first, so the chain is a loop. Each scene may appear once as
// `from`; in a scene without a row, Restart does nothing.
constexpr ChainLink kChain[] = {
    {"SimpleSceneGD", "2"}, {"2", "3"}, {"3", "4"}, {"4", "5"}, {"5", "SimpleSceneGD"},
};

}  // namespace

void Buttons::Start() {
  // Per-frame callbacks keep running at time scale 0: only game time stops.
  cd::Time::setTimeScale(0.0f);
  // Themes 2 and 3 are put back here; with any other number this method applies no theme.
  if (GameManager::Instance->CamNumber() == 2) Col2();
  if (GameManager::Instance->CamNumber() == 3) Col3();
}

void Buttons::StartTheGame() {
  // Finish measures from its own Start in game time, so the wait before this tap adds nothing to
  // the race time.
  cd::Time::setTimeScale(1.0f);
  GameAssets::Instance->TapToPlay()->SetActive(false);
}

void Buttons::Restart() {
  // Every row reads the active name again; a requested load only happens after
  // this frame, so exactly one row matches.
  for (const ChainLink& link : kChain) {
    if (cd::Scenes::ActiveName() == link.from) cd::Scenes::Load(link.to);
  }
}

void Buttons::TimedRestart() { cd::Scenes::Load("SimpleSceneGD"); }

void Buttons::ShowButtons() { DeveloperMode::Set(!DeveloperMode::On()); }

void Buttons::ChangeCam() {
  GameAssets& registry = *GameAssets::Instance;
  // One way: pressing again leaves the second rig on.
  registry.MainCamRig()->SetActive(false);
  registry.SecondCamRig()->SetActive(true);
}

void Buttons::Col1() { ColorTheme::Apply(1, Roads, City); }
void Buttons::Col2() { ColorTheme::Apply(2, Roads, City); }
void Buttons::Col3() { ColorTheme::Apply(3, Roads, City); }
