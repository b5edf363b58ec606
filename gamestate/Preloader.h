#pragma once

#include "platform/core/Component.h"

/// The boot scene's loader: starts loading the first level scene (build
/// index 1) in the background as soon as it starts.
class Preloader : public cd::Component {
  CD_COMPONENT(Preloader)
 public:
  void Start() override;
};
