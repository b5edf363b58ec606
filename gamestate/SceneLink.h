#pragma once
// A button target that loads a scene of the build list by name (the settings
// panel's way into the prototype scene, and the prototype scene's way back).

#include <string>

#include "platform/core/Component.h"

class SceneLink : public cd::Component {
  CD_COMPONENT(SceneLink)
 public:
  /// Requests the load for the end of the frame and lets game time run
  /// again; an unknown name fails the click with the engine's
  /// scene-not-found error.
  void Load(std::string sceneName);
};
