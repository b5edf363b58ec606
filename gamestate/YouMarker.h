#pragma once
// "YOU" over the player's runner while the level waits for its tap and for
// the first seconds of the race, so a new player knows which runner is theirs.
// The marker is a HUD label placed each frame above the runner's head on the
// screen; it hides once its time is up, or while the runner is behind the
// camera.

#include "platform/core/Component.h"

namespace cd {
class RectTransform;
class Text;
}  // namespace cd

class YouMarker : public cd::Component {
  CD_COMPONENT(YouMarker)
 public:
  /// The player's runner.
  cd::Ref<cd::GameObject> target;
  /// Where over the runner's pivot the marker points, in world units.
  float height = 2.3f;
  /// How long it stays once the race started, in game seconds.
  float seconds = 2.5f;

  void Start() override;
  void LateUpdate() override;

 private:
  cd::Ref<cd::RectTransform> rect_;
  cd::Ref<cd::Text> label_;
  double startedAt_ = -1.0;
};
