/*
 * Requests the scene load once, from Start, and does not wait for it to finish.
 */
#include "gamestate/Preloader.h"

#include "platform/core/ComponentType.h"
#include "platform/core/SceneManager.h"

CD_REGISTER_COMPONENT(Preloader)

void Preloader::Describe(cd::TypeBuilder<Preloader>&) {}

void Preloader::Start() { cd::Scenes::LoadAsync(1); }
