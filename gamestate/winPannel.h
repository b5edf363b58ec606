#pragma once

#include "platform/core/Component.h"

namespace cd {
class Text;
}

/// The result panel's button handler. After the last level it first shows
/// the ending panel with the total race time; that panel's button comes back
/// here and races level 1.
class winPannel : public cd::Component {
  CD_COMPONENT(winPannel)
 public:
  /// The ending panel (optional) and its total-time line.
  cd::Ref<cd::GameObject> ending;
  cd::Ref<cd::Text> total;

  /// Shows the ending when it is due, else loads "SimpleSceneGD", whose
  /// registry shows the level of the new number.
  void Win();
};
