/*
 * Compares the race report's state before and after its update to spot the tap, and samples the
 * hero into the track until the finish.
 */
#include "app/RaceFollower.h"

#include "gamestate/GameAssets.h"
#include "platform/anim/Animator.h"

namespace cd::app {

RaceFollower::Step RaceFollower::AfterFrame(float dt) {
  GameAssets* registry = GameAssets::Instance.get();
  if (!registry) return {};
  const bool wasStarted = report_.started();
  const bool wasFinished = report_.finished();
  Step step;
  step.outcome = report_.Update();
  step.started = report_.started() && !wasStarted;
  if (step.started) track_.Clear();
  // Testing the value from before the update lets the finishing frame still add its sample.
  if (report_.started() && !wasFinished) {
    if (GameObject* hero = registry->Player().get()) track_.Add(*hero, registry->CharacterAnimator().get(), dt);
  }
  return step;
}

}  // namespace cd::app
