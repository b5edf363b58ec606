/*
 * Looks the camera up by its tag in the active scene; having no active scene at all ends in the
 * same missing-reference error.
 */
#include "gamestate/MainCamera.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

cd::GameObject& MainCameraObject() {
  cd::Scene* scene = cd::Scenes::Active();
  cd::GameObject* camera = scene ? scene->FindFirstActiveWithTag("MainCamera") : nullptr;
  if (!camera) cd::ThrowMissingReference("the scene has no active object tagged MainCamera");
  return *camera;
}
