#pragma once
// The settings panel: level, camera-mode and sensitivity labels, and the
// handlers of its buttons.

#include "gamestate/GameManager.h"
#include "platform/core/Component.h"
#include "platform/ui/ShownNumber.h"

namespace cd {
class Text;
}

class OnLevelButton : public cd::Component {
  CD_COMPONENT(OnLevelButton)
 public:
  cd::Ref<cd::Text> textLevel;
  cd::Ref<cd::Text> Cam;
  cd::Ref<cd::Text> Sensa;
  /// The ghost switch's caption (optional).
  cd::Ref<cd::Text> Ghost;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  /// Asks the game state to step the level (+1 when isNext, else -1), round
  /// the ends of the level list, and loads the first level scene, which races
  /// the chosen level. Nothing happens while the game state does not listen.
  void OnClick(bool isNext);
  void OnRestartLevel();
  /// Forgets every level's best time.
  void OnResetBest();
  void ChangeCam();
  void MousePlus();
  void MouseMinus();
  /// Switches the ghost of the best run on or off (GhostSetting).
  void ToggleGhost();
  /// Rewrites the level label (also run by the game state's levelUpdate).
  void LevelUpdate();

 private:
  bool _camBool = false;
  Event<>::Token levelUpdateToken_ = 0;
  cd::Ref<GameManager> subscribedTo_;
  cd::ShownNumber shownSensitivity_;
};
