#pragma once
// The ghost of the best run: in every race scene, a see-through runner that
// follows the recorded track of the level's best run (GhostModel), at the
// race's own clock: it stands at the first sample until the tap, then shows
// sample i at i * dt of game time after it, and keeps the last sample once the
// track is over. It is made of render objects only, so nothing in the race can
// meet it, and it writes nothing to the trace.
//
// Installed by the app where a ghost may show (a window, or --ghost); the
// settings panel's switch (GhostSetting) then decides, frame by frame. A ghost
// is built only while the switch is on, the first time it is needed in the
// scene; switched off, it hides. The track is asked for once per scene; a
// track that cannot be had is reported once (when the source gives a reason)
// and the race goes on without a ghost.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "replay/GhostModel.h"
#include "replay/GhostTrack.h"

namespace cd::replay {

class GhostSystem final : public EngineSystem {
 public:
  /// The best run of a level, or nothing: `reason` says why when something
  /// was there but could not be used ("" when the level has no best run yet).
  using TrackSource = std::function<std::optional<GhostTrack>(int level, std::string& reason)>;

  /// How see-through the ghost is unless told otherwise: 0 invisible .. 1 solid.
  static constexpr float kOpacity = 0.45f;

  void SetSource(TrackSource source) { source_ = std::move(source); }
  /// Also for a ghost already racing.
  void SetOpacity(float opacity);

  /// The ghost of the active race scene, if one was built and its scene lives.
  const GhostModel* ghost() const { return ghost_ && ghost_->root() ? ghost_.get() : nullptr; }
  /// Game time since the tap of the current race.
  double raceTime() const { return raceTime_; }

  void SceneLoaded(Scene& scene) override;
  void SceneUnloading(Scene& scene) override;
  void Animate(float dt) override;

 private:
  void Build();

  TrackSource source_;
  Scene* scene_ = nullptr;  // the race scene, while it is active
  int level_ = 0;
  GhostModel::Blueprint blueprint_;
  std::shared_ptr<const AnimatorController> controller_;
  bool asked_ = false;  // the source was asked for this scene's track
  std::optional<GhostTrack> track_;
  std::unique_ptr<GhostModel> ghost_;
  double raceTime_ = 0.0;
  float opacity_ = kOpacity;
};

}  // namespace cd::replay
