/*
 * Exposes the result panel's Win handler, which loads its scene by name rather than by build
 * index.
 */
#include "gamestate/winPannel.h"

#include "platform/core/ComponentType.h"
#include "platform/core/SceneManager.h"

CD_REGISTER_COMPONENT(winPannel)

void winPannel::Describe(cd::TypeBuilder<winPannel>& t) { t.Method("Win", &winPannel::Win); }

void winPannel::Win() { cd::Scenes::Load("SimpleSceneGD"); }
