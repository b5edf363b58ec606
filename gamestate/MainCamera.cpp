/*
 * Looks the camera up by tag in the active scene on each call and keeps no pointer between calls,
 * so a scene change leaves nothing stale here.
 */
#include "gamestate/MainCamera.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

cd::GameObject& MainCameraObject() {
  cd::Scene* scene = cd::Scenes::Active();
  // No active scene is treated like a scene without a camera: the empty list leads to the same
  // throw.
  std::vector<cd::GameObject*> cameras =
      scene ? scene->FindActiveWithTag("MainCamera") : std::vector<cd::GameObject*>{};
  if (cameras.empty()) cd::ThrowMissingReference("the scene has no active object tagged MainCamera");
  return *cameras.front();
}
