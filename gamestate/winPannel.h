#pragma once

#include "platform/core/Component.h"

/// The result panel's button handler.
class winPannel : public cd::Component {
  CD_COMPONENT(winPannel)
 public:
  /// Loads "SimpleSceneGD", whose registry shows the level of the new number.
  void Win();
};
