/*
 * Drives a see-through runner through one race scene at a time. Loading a scene captures what a
 * ghost is made of, and the per-frame call advances the race clock and shows the track's frame for
 * it. The ghost itself is built from either of them, as soon as the setting is on. scene_ is the
 * gate: while it is null Animate does nothing, and Build counts on it being set.
 */
#include "replay/GhostSystem.h"

#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "gamestate/GhostSetting.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "runners/MoveHero.h"

namespace cd::replay {

void GhostSystem::SceneLoaded(Scene& scene) {
  scene_ = nullptr;
  ghost_.reset();
  track_.reset();
  asked_ = false;
  raceTime_ = 0.0;
  // A race scene is one whose registry names a hero with a runner controller
  // and its model; the boot scene and the prototype scene have no race to follow.
  GameAssets* registry = GameAssets::Instance.get();
  if (!registry || registry->gameObject()->scene() != &scene) return;
  GameObject* hero = registry->Player().get();
  GameObject* model = registry->Character().get();
  if (!hero || !model || !hero->GetComponent<MoveHero>() || model->parent() != hero) return;
  scene_ = &scene;
  level_ = GameManager::Instance ? GameManager::Instance->LevelNumber() : 1;
  blueprint_ = GhostModel::Blueprint::Of(*model);
  Animator* animator = registry->CharacterAnimator().get();
  controller_ = animator ? animator->controller : nullptr;
  if (GhostSetting::Enabled()) Build();
}

void GhostSystem::SceneUnloading(Scene& scene) {
  if (&scene != scene_) return;
  scene_ = nullptr;
  ghost_.reset();
}

void GhostSystem::Animate(float dt) {
  if (!scene_) return;
  raceTime_ += dt;
  const bool on = GhostSetting::Enabled();
  if (on && !ghost_) Build();
  if (!ghost_) return;
  ghost_->SetVisible(on);
  if (on) ghost_->Show(SampleGhost(*track_, raceTime_));
}

void GhostSystem::SetOpacity(float opacity) {
  opacity_ = opacity;
  if (ghost_) ghost_->SetOpacity(opacity);
}

// The source is asked at most once a scene, even when it gives nothing; later frames then stop at
// the track check instead of asking again.
void GhostSystem::Build() {
  if (!asked_) {
    asked_ = true;
    std::string reason;
    if (source_) track_ = source_(level_, reason);
    if (track_ && track_->samples.empty()) {
      track_.reset();
      reason = "the best run of level " + std::to_string(level_) + " has no frames";
    }
    if (!track_ && !reason.empty()) Log::Warning("no ghost: " + reason);
  }
  if (!track_) return;
  ghost_ = std::make_unique<GhostModel>(*scene_, blueprint_, controller_, track_->states, opacity_);
  // Posed at once, as a ghost built from SceneLoaded would otherwise wait for the first Animate.
  ghost_->Show(SampleGhost(*track_, raceTime_));
}

}  // namespace cd::replay
