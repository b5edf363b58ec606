#pragma once
// Scene loading. Scene names are looked up in the build list (build.yaml)
// only, so a name can never open a file outside the assets.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace cd {

class DataError;

class SceneManager {
 public:
  explicit SceneManager(std::string assetsDir);
  ~SceneManager();

  /// Reads assets/build.yaml. Throws DataError on a malformed list.
  void LoadBuildList();
  void SetBuildList(std::vector<std::string> names);
  const std::vector<std::string>& buildList() const { return buildList_; }
  int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
  /// Index of a name in the build list, or -1.
  int BuildIndexOf(const std::string& name) const;

  /// The scene that play happens in (nullptr before the first load).
  Scene* active() const { return active_.get(); }
  /// Holds the objects kept alive across loads.
  Scene& persistent() { return *persistent_; }
  /// Holds inactive template objects of prefab assets; never updated.
  Scene& templates() { return *templates_; }
  /// Name of the active scene, or "" before the first load.
  const std::string& activeName() const;

  /// Requests a load by name; it replaces the active scene at the end of this
  /// frame. Throws SceneNotFoundError for a name outside the build list.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  /// Starts a background load; it replaces the active scene in a later frame.
  /// Throws SceneNotFoundError for an index outside the build list.
  void LoadSceneAsync(int buildIndex);
  bool loadPending() const;

  /// Loads and activates a scene at once, outside the frame loop (start-up,
  /// tests). Throws SceneNotFoundError or DataError.
  Scene& LoadNow(const std::string& name);
  /// Replaces the active scene with an empty one (tests build scenes in code).
  Scene& CreateEmpty(std::string name);
  /// Replaces the active scene at once with one built elsewhere (a scene the
  /// loader read from text, in tests) and wakes it.
  Scene& ReplaceNow(std::unique_ptr<Scene> scene);

  /// Builds a scene from its file; the scene loader installs itself here.
  using Loader = std::function<std::unique_ptr<Scene>(const std::string& name, int buildIndex)>;
  void SetLoader(Loader loader) { loader_ = std::move(loader); }

  /// What a requested load of the scene at buildIndex that meets bad data
  /// does once the error is logged; without a handler the game quits with
  /// status 2. The active scene stays either way.
  using LoadFailed = std::function<void(int buildIndex, const DataError& error)>;
  void SetLoadFailed(LoadFailed handler) { loadFailed_ = std::move(handler); }

  /// The frame loop's end-of-frame step: finishes due loads.
  void ProcessRequests(long long frame);
  /// Destroys every scene now (engine shutdown).
  void UnloadAll();

 private:
  struct Request {
    int buildIndex;
    long long readyFrame;  // the request completes at the end of this frame
  };

  void Replace(std::unique_ptr<Scene> next);
  std::unique_ptr<Scene> Build(int buildIndex);
  int CheckedIndex(int buildIndex) const;

  std::string assetsDir_;
  std::vector<std::string> buildList_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> templates_;
  std::vector<Request> requests_;
  Loader loader_;
  LoadFailed loadFailed_;
};

namespace Scenes {
/// Shorthands for Engine::Get().scenes().
void Load(const std::string& name);
void LoadAsync(int buildIndex);
const std::string& ActiveName();
Scene* Active();
}  // namespace Scenes

}  // namespace cd
