#include "app/RaceReport.h"

#include <cstdio>

#include "gamestate/Finish.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace cd::app {

std::optional<RaceOutcome> RaceReport::Update() {
  GameAssets* registry = GameAssets::Instance.get();
  // Each level scene has a registry of its own, and a race of its own.
  if (eachRace_ && !(GameAssets::Instance == registry_)) {
    registry_ = registry;
    startTime_ = finishTime_ = -1;
    reported_ = false;
  }
  if (reported_ || !registry || !registry->WinPannel()) return std::nullopt;
  GameObject* tap = registry->TapToPlay().get();
  if (startTime_ < 0 && Time::timeScale() > 0 && (!tap || !tap->activeInHierarchy())) startTime_ = Time::timeAsDouble();
  Text* label = registry->WinPannel()->GetComponentInChildren<Text>(true);
  // The finish writes the result at once and shows the panel 2 s later.
  if (finishTime_ < 0 && label && !label->text().empty()) finishTime_ = Time::timeAsDouble();
  if (!registry->WinPannel()->activeInHierarchy() || !label) return std::nullopt;
  reported_ = true;
  RaceOutcome outcome;
  outcome.result = label->text();
  outcome.raceSeconds = (finishTime_ >= 0 ? finishTime_ : Time::timeAsDouble()) - (startTime_ >= 0 ? startTime_ : 0.0);
  // The game's own race time, as its best time keeps it, where the finish has one.
  if (GameObject* line = registry->FinishLine().get()) {
    if (const Finish* finish = line->GetComponent<Finish>(); finish && finish->raceSeconds())
      outcome.raceSeconds = *finish->raceSeconds();
  }
  outcome.nextLevel = GameManager::Instance ? GameManager::Instance->LevelNumber() : 0;
  return outcome;
}

std::string RaceReport::Format(const RaceOutcome& o) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s  race time %.2f s  next level %d", o.result.c_str(), o.raceSeconds, o.nextLevel);
  return buf;
}

}  // namespace cd::app
