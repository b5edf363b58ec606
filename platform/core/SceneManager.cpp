/*
 * Keeps the build list, the active scene and two side scenes, and swaps the active one. A
 * requested load is checked against the build list and queued with the frame it falls due;
 * ProcessRequests later builds the scene through the installed loader and passes it to Replace.
 * LoadNow, CreateEmpty and ReplaceNow reach Replace without the queue. The build list and the
 * loader must both be set before a load by name or index can succeed. Replace leaves the two side
 * scenes alone; UnloadAll renews them.
 */
#include "platform/core/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd {

SceneManager::SceneManager(std::string assetsDir)
    : assetsDir_(std::move(assetsDir)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      templates_(std::make_unique<Scene>("Templates", -1)) {}

SceneManager::~SceneManager() { UnloadAll(); }

// Names gather in a local list that is stored only after the last one passes, so a throw leaves
// the previous build list in place.
void SceneManager::LoadBuildList() {
  std::string file = (std::filesystem::path(assetsDir_) / "build.yaml").string();
  std::string text;
  std::string reason;
  if (!DataFile::ReadUnder(assetsDir_, "build.yaml", text, reason)) {
    throw DataError({file}, "cannot read the build list: " + reason);
  }
  DataDocument doc = DataFile::ParseYaml(text, file);
  DataNode root = doc.root();
  DataNode scenes = root["scenes"];
  if (!scenes || !scenes.IsSequence() || scenes.size() == 0) {
    // An empty file has no position of its own: its start stands for it.
    int line = root.Mark().is_null() ? 1 : root.Mark().line + 1;
    int column = root.Mark().is_null() ? 1 : root.Mark().column + 1;
    throw DataError({file, line, column}, "expected 'scenes:' with a list of scene names");
  }
  std::vector<std::string> names;
  for (const DataNode& n : scenes) {
    DataError::Where at{file, n.Mark().line + 1, n.Mark().column + 1};
    if (!n.IsScalar() || n.Scalar().empty()) throw DataError(at, "expected a scene name");
    const std::string name(n.Scalar());
    // A scene name is a file name in scenes/, never a path.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..") {
      throw DataError(at, "scene name '" + name + "' may not contain a path");
    }
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      throw DataError(at, "scene '" + name + "' is listed twice");
    }
    names.push_back(name);
  }
  buildList_ = std::move(names);
}

// Takes the names unchecked, unlike LoadBuildList; if one appears twice, BuildIndexOf finds the
// first.
void SceneManager::SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

int SceneManager::BuildIndexOf(const std::string& name) const {
  auto it = std::find(buildList_.begin(), buildList_.end(), name);
  return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

const std::string& SceneManager::activeName() const {
  // Gives the returned reference something that outlives the call when no scene is active.
  static const std::string none;
  return active_ ? active_->name() : none;
}

int SceneManager::CheckedIndex(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    throw SceneNotFoundError("no scene at build index " + std::to_string(buildIndex) + " (the build list has " +
                             std::to_string(buildList_.size()) + ")");
  }
  return buildIndex;
}

void SceneManager::LoadScene(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) throw SceneNotFoundError("scene '" + name + "' is not in the build list");
  LoadScene(index);
}

void SceneManager::LoadScene(int buildIndex) {
  // With no engine running the request counts as made in frame 0.
  long long frame = Engine::Current() ? Engine::Current()->time().frameCount : 0;
  requests_.push_back({CheckedIndex(buildIndex), frame});
}

void SceneManager::LoadSceneAsync(int buildIndex) {
  long long frame = Engine::Current() ? Engine::Current()->time().frameCount : 0;
  // A background load finishes one frame later than a plain one.
  requests_.push_back({CheckedIndex(buildIndex), frame + 1});
}

bool SceneManager::loadPending() const { return !requests_.empty(); }

// The index is used unchecked here, so it must already lie within the build list.
std::unique_ptr<Scene> SceneManager::Build(int buildIndex) {
  const std::string& name = buildList_[static_cast<std::size_t>(buildIndex)];
  if (!loader_) throw DataError({name}, "no scene loader is installed");
  return loader_(name, buildIndex);
}

void SceneManager::ProcessRequests(long long frame) {
  if (requests_.empty()) return;
  // Of the requests due now, the latest wins: each would replace the one before.
  int due = -1;
  // With scene 2 due at frame 10, scene 5 at 11 and scene 3 at 10, a call for frame 10 leaves due
  // at 3 and keeps only scene 5 queued. Due requests leave the queue before the build, so a failed
  // load is not retried.
  std::erase_if(requests_, [&](const Request& r) {
    if (r.readyFrame > frame) return false;
    due = r.buildIndex;
    return true;
  });
  if (due < 0) return;
  try {
    // Build finishes before Replace begins, so bad data found while building leaves the active
    // scene running.
    Replace(Build(due));
  } catch (const DataError& e) {
    Log::Error(e.what());
    if (loadFailed_) {
      loadFailed_(due, e);
    } else if (Engine* engine = Engine::Current()) {
      engine->Quit(2, e.what());
    }
  }
}

// Needs a non-null scene. The order matters: listeners hear of the unloading while the old scene
// is still whole, active() is already null during its teardown, and the new scene is active before
// Activate() wakes it.
void SceneManager::Replace(std::unique_ptr<Scene> next) {
  Engine* engine = Engine::Current();
  if (active_) {
    std::unique_ptr<Scene> old = std::move(active_);
    if (engine) engine->NotifySceneUnloading(*old);
    Lifecycle::TearDown(*old);
    old.reset();
  }
  active_ = std::move(next);
  Trace::SceneLoaded(active_->name());
  active_->Activate();
  if (engine) engine->NotifySceneLoaded(*active_);
}

// A DataError goes to the caller instead of the loadFailed_ handler, and queued requests stay
// queued.
Scene& SceneManager::LoadNow(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) throw SceneNotFoundError("scene '" + name + "' is not in the build list");
  Replace(Build(index));
  return *active_;
}

Scene& SceneManager::CreateEmpty(std::string name) { return ReplaceNow(std::make_unique<Scene>(std::move(name), -1)); }

Scene& SceneManager::ReplaceNow(std::unique_ptr<Scene> scene) {
  Replace(std::move(scene));
  return *active_;
}

// Sends no unloading notice, unlike Replace. The side scenes are replaced by empty ones so that
// persistent() and templates() still have an object to return, but references taken from them
// earlier dangle.
void SceneManager::UnloadAll() {
  requests_.clear();
  if (active_) {
    Lifecycle::TearDown(*active_);
    active_.reset();
  }
  if (persistent_) {
    Lifecycle::TearDown(*persistent_);
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  }
  if (templates_) templates_ = std::make_unique<Scene>("Templates", -1);
}

namespace Scenes {
void Load(const std::string& name) { Engine::Get().scenes().LoadScene(name); }
void LoadAsync(int buildIndex) { Engine::Get().scenes().LoadSceneAsync(buildIndex); }
const std::string& ActiveName() { return Engine::Get().scenes().activeName(); }
Scene* Active() { return Engine::Get().scenes().active(); }
}  // namespace Scenes

}  // namespace cd
