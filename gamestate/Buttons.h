#pragma once
// The HUD's buttons: the start freeze and tap to play, restart and the scene
// chain, the HUD toggle (developer mode), the camera switch and the colour
// themes.

#include <vector>

#include "platform/core/Component.h"

class Buttons : public cd::Component {
  CD_COMPONENT(Buttons)
 public:
  std::vector<cd::Ref<cd::GameObject>> Roads;
  std::vector<cd::Ref<cd::GameObject>> City;

  /// Freezes the level behind the tap-to-play overlay and re-applies the
  /// remembered colour theme.
  void Start() override;

  void StartTheGame();
  /// Loads the next scene of the level chain.
  void Restart();
  void TimedRestart();
  /// The HUD toggle: developer mode on or off (DeveloperTools shows what it
  /// holds).
  void ShowButtons();
  void ChangeCam();
  void Col1();
  void Col2();
  void Col3();
};
