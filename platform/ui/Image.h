#pragma once
// A filled rectangle of one colour: panels, backgrounds, button faces.

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace cd {

class Image final : public Component {
  CD_COMPONENT(Image)
 public:
  Color color = Color::white();
  /// Pixels of rounding at the corners.
  float cornerRadius = 0.0f;
  /// Takes the pointer: what lies under it gets no events.
  bool raycastTarget = true;
};

}  // namespace cd
