/*
 * Decides the race by the order in which runners enter the finish trigger, then stages the result.
 * The first crossing sets Victory, which turns the next runner into the loser, while one flag per
 * side lets each be handled once. Win and Lose both record the time, advance the level, start the
 * delayed panel and then raise levelUpdate. StopOnFinish is a separate trigger that stops runners
 * and gives the camera to the rail.
 */
#include "gamestate/Finish.h"

#include <cmath>
#include <cstdio>

#include "cameras/MoverCamera.h"
#include "cameras/Rail.h"
#include "gamestate/BestTimes.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "gamestate/MainCamera.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/camrig/CameraBrain.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(Finish)
CD_REGISTER_COMPONENT(StopOnFinish)

void Finish::Describe(cd::TypeBuilder<Finish>& t) {
  t.Field("Victory", &Finish::Victory)
      .Field("isComplete", &Finish::isComplete)
      .Field("isCompleteEnemy", &Finish::isCompleteEnemy)
      .Field("winSound", &Finish::winSound)
      .Field("loseSound", &Finish::loseSound)
      .Field("bestText", &Finish::bestText);
}

void StopOnFinish::Describe(cd::TypeBuilder<StopOnFinish>& t) { t.Field("isFinish", &StopOnFinish::isFinish); }

namespace {

cd::CameraBrain& Brain(cd::GameObject& camera) { return cd::RequireComponent<cd::CameraBrain>(camera); }

MoverCamera& RailCamera(cd::GameObject& camera) { return cd::RequireComponent<MoverCamera>(camera); }

// A lost race also moves on; past the last level root it wraps to 1, and the
// ending is due.
void AdvanceLevel() {
  GameManager& state = *GameManager::Instance;
  // Level numbers start at 1: with 5 roots, 4 becomes 5 and stays, while 5 becomes 6, wraps to 1
  // and marks the ending as due.
  state.setLevelNumber(state.LevelNumber() + 1);
  if (state.LevelNumber() > static_cast<int>(GameAssets::Instance->Levels().size())) {
    state.setLevelNumber(1);
    state.setEndingDue(true);
  }
}

void WriteResult(const char* text) {
  // The panel is still hidden here, so inactive labels count.
  cd::Text* label = GameAssets::Instance->WinPannel()->GetComponentInChildren<cd::Text>(true);
  // A panel without a label fails this callback rather than following a null pointer.
  if (!label) cd::ThrowMissingReference("the result panel has no text label");
  label->setText(text);
}

void AnnounceLevel() {
  GameManager& state = *GameManager::Instance;
  if (state.levelUpdate.hasSubscribers()) state.levelUpdate.Raise();
}

void StopAndSet(MoveHero& runner, const char* trigger) {
  // The runner component stays enabled here, unlike in Lose, which disables it.
  runner.forvardSpeed = 0.0f;
  runner.animator->SetTrigger(trigger);
}

}  // namespace

void Finish::Start() { startTime_ = cd::Time::timeAsDouble(); }

void Finish::OnTriggerEnter(cd::Collider* other) {
  MoveHero* runner = other->gameObject()->GetComponent<MoveHero>();
  if (!runner) return;  // only runners take part; Victory stays as it was
  // Without isComplete, a hero entering the trigger again would advance the level a second time.
  if (!runner->isEnemy && !isComplete) {
    if (Victory) {
      Lose(*runner);
    } else {
      Win();
    }
    isComplete = true;
  }
  // After a win this branch usually runs because Enemy() moved the opponent into the trigger:
  // Victory is already true by then, so it is disabled and turns sad.
  if (runner->isEnemy && !isCompleteEnemy) {
    // An opponent that is first gets nothing here and runs on to the stop zone.
    if (Victory) {
      runner->setEnabled(false);
      runner->animator->SetTrigger("Sad");
    }
    isCompleteEnemy = true;
  }
  // Set last, because both branches above must see whether someone crossed earlier; set any
  // sooner, the first runner would be treated as the second.
  Victory = true;
}

void Finish::Win() {
  // Must come before AdvanceLevel: a win on level 3 is stored under 3, and only then does the
  // number become 4.
  RecordBest(GameManager::Instance->LevelNumber(), true);
  AdvanceLevel();
  StartRoutine(Wait());
  StartRoutine(Enemy());
  WriteResult("YOU WIN");
  cd::Audio::Play(winSound);
  // Raised after AdvanceLevel, so a subscriber that reads the level number gets the next level.
  AnnounceLevel();
  GameAssets::Instance->Confetti()->SetActive(true);
}

void Finish::Lose(MoveHero& hero) {
  hero.setEnabled(false);
  hero.animator->SetTrigger("Sad");
  RecordBest(GameManager::Instance->LevelNumber(), false);
  AdvanceLevel();
  StartRoutine(Wait());
  WriteResult("YOU LOSE");
  cd::Audio::Play(loseSound);
  cd::GameObject& camera = MainCameraObject();
  Brain(camera).setEnabled(false);
  MoverCamera& railCamera = RailCamera(camera);
  // The swap comes before the re-parenting below, so it is rail2's object that is put under the
  // camera's parent.
  railCamera.rail = railCamera.rail2;
  railCamera.lookAt = GameAssets::Instance->Enemy();
  railCamera.rail->gameObject()->SetParent(camera.parent(), true);
  railCamera.setIsCompleted(false);
  AnnounceLevel();
}

void Finish::RecordBest(int level, bool won) {
  // An elapsed 30.7964 s becomes 3079.64, rounds to 3080 and is kept as 30.8.
  raceSeconds_ = std::round((cd::Time::timeAsDouble() - startTime_) * 100.0) / 100.0;
  const auto seconds = static_cast<float>(*raceSeconds_);
  GameManager::Instance->NoteRaceTime(level, seconds);
  // A lost race stops at `won` and offers nothing, yet the label still shows the stored best. The
  // offer precedes the read in BestTimes::Of, so a new record appears at once.
  bool newBest = won && BestTimes::Offer(level, seconds);
  if (!bestText) return;
  // Put together in place: the label copies it into the storage it keeps.
  char line[96];
  std::snprintf(line, sizeof line, "%s%s", BestTimes::Line(BestTimes::Of(level)).c_str(),
                newBest ? "  <color=#FFD23F>NEW BEST</color>" : "");
  bestText->setText(line);
}

cd::Routine Finish::Wait() {
  co_await cd::WaitForSeconds(2.0f);
  GameAssets::Instance->WinPannel()->SetActive(true);
}

cd::Routine Finish::Enemy() {
  // The opponent is moved even if it crossed on its own during this second; isCompleteEnemy then
  // keeps the trigger from handling it twice.
  co_await cd::WaitForSeconds(1.0f);
  // Inside the trigger now, a runner that had not crossed is handled as second.
  GameAssets::Instance->Enemy()->setPosition(gameObject()->position());
}

void StopOnFinish::OnTriggerEnter(cd::Collider* other) {
  // The tag is tested before the component, so an opponent stops and dances here only if its
  // object is tagged "Player" too.
  if (!other->gameObject()->CompareTag("Player")) return;
  MoveHero* runner = other->gameObject()->GetComponent<MoveHero>();
  if (!runner) return;
  StopAndSet(*runner, "Dancing");
  if (runner->isEnemy) return;
  cd::GameObject& camera = MainCameraObject();
  MoverCamera& railCamera = RailCamera(camera);
  railCamera.lookAt = GameAssets::Instance->Player();
  Brain(camera).setEnabled(false);
  // isFinish guards just the re-parenting; the other camera steps repeat each time the hero
  // enters.
  if (!isFinish) railCamera.rail->gameObject()->SetParent(camera.parent(), true);
  railCamera.setIsCompleted(false);
  isFinish = true;
}
