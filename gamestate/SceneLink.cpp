#include "gamestate/SceneLink.h"

#include "platform/core/ComponentType.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

CD_REGISTER_COMPONENT(SceneLink)

void SceneLink::Describe(cd::TypeBuilder<SceneLink>& t) { t.Method("Load", &SceneLink::Load); }

void SceneLink::Load(std::string sceneName) {
  // The settings panel is open while a level waits frozen for its tap to
  // play; a scene without that overlay would never start.
  cd::Time::setTimeScale(1.0f);
  cd::Scenes::Load(sceneName);
}
