#include "gamestate/SceneLink.h"

#include "platform/core/ComponentType.h"
#include "platform/core/SceneManager.h"

CD_REGISTER_COMPONENT(SceneLink)

void SceneLink::Describe(cd::TypeBuilder<SceneLink>& t) { t.Method("Load", &SceneLink::Load); }

void SceneLink::Load(std::string sceneName) { cd::Scenes::Load(sceneName); }
