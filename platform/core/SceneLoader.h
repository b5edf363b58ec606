#pragma once
// Builds scenes from assets/scenes/NAME.yaml and prefabs from
// assets/prefabs/*.yaml. The format is described in docs/scene-format.md.
// Every problem is reported as FILE:LINE:COLUMN with the object, component
// and field (FILE as found under the assets folder in use); a file with any
// problem builds no scene. Only regular files inside the assets folder are
// read, prefabs nest at most 32 deep and objects (across prefabs) 256 deep.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Scene.h"

namespace cd {

struct SceneLoadResult {
  std::unique_ptr<Scene> scene;  // null when errors is not empty
  std::vector<DataError> errors;
};

class SceneLoader {
 public:
  /// Reads a scene file (a path relative to the assets folder, such as
  /// "scenes/SimpleSceneGD.yaml") into a new scene that is still loading:
  /// call Scene::Activate() to wake it.
  static SceneLoadResult Load(const std::string& relativePath, const std::string& sceneName, int buildIndex);
  /// Reads a scene from YAML text (tests). `fileName` is used in messages.
  static SceneLoadResult LoadText(const std::string& text, const std::string& fileName, const std::string& sceneName);
  /// Checks a prefab file by building it into a throwaway scene.
  static std::vector<DataError> CheckPrefab(const std::string& relativePath);
  /// Checks prefab text from anywhere (a file not yet in the assets folder);
  /// its references resolve against the assets folder.
  static std::vector<DataError> CheckPrefabText(const std::string& text, const std::string& fileName);

  /// The template object of a prefab asset (built once into the engine's
  /// template scene, inactive). Throws DataError.
  static GameObject* Template(const std::string& relativePath);
  /// Forgets every template built so far, so that the next Template() call
  /// reads its file again (the data changed on disk). The forgotten ones stay
  /// alive for the objects that still refer to them, until
  /// DestroyForgottenTemplates().
  static void ForgetTemplates();
  /// Destroys the templates forgotten so far: call it once the scene that
  /// used them has gone.
  static void DestroyForgottenTemplates();

  /// Installs the loader into the engine's scene manager: scene NAME is read
  /// from scenes/NAME.yaml; a file with errors throws the first of them.
  static void Install();
};

}  // namespace cd
