#pragma once
// A button's target that runs the ad network's integration self-check. It
// talks to the network directly and needs no ads object.

#include "platform/core/Component.h"

namespace Modules::Advertising {

class ValidateButton : public cd::Component {
  CD_COMPONENT(ValidateButton)
 public:
  /// The network writes its findings to the log.
  void Validate();
};

}  // namespace Modules::Advertising
