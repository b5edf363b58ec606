/*
 * Checks data files without playing them and reports each fault as one line of text. RunCheck
 * builds an engine over the assets folder, installs the scene loader and reads the build list,
 * then either walks the whole folder or takes the named paths one by one. Both ways lead to the
 * same few checks, which add what they find to one shared Run and carry on, so a broken file does
 * not hide the faults of the next. The problems are printed at the end, in the order found, and
 * decide the exit status.
 */
#include "app/Checker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/core/Asset.h"
#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Quoted.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"

namespace cd::app {
namespace fs = std::filesystem;

namespace {

// The count goes up before a file is read, so one that cannot be loaded still counts as checked. A
// path refused before a check starts adds a problem but no file.
struct Run {
  std::string assetsDir;
  std::vector<std::string> problems;
  int files = 0;

  void Add(const DataError& e) { problems.push_back(e.what()); }
  void Add(const std::string& file, const std::string& reason) { problems.push_back(DataError({file}, reason).what()); }

  void CheckScene(const std::string& rel) {
    ++files;
    SceneLoadResult result = SceneLoader::Load(rel, fs::path(rel).stem().string(), -1);
    for (const auto& e : result.errors) Add(e);
  }

  void CheckPrefab(const std::string& rel) {
    ++files;
    for (const auto& e : SceneLoader::CheckPrefab(rel)) Add(e);
  }

  // Loading is the check. It reports by throwing, so an asset adds at most one problem, where a
  // scene or prefab hands back a list.
  void CheckAsset(const std::string& rel, std::type_index kind) {
    ++files;
    try {
      AssetCache::Load(kind, rel);
    } catch (const DataError& e) {
      Add(e);
    }
  }

  // Dispatches on the first folder of the path: scenes/, prefabs/ or an asset kind's folder.
  void CheckFile(const std::string& rel) {
    // The assets folder itself arrives here as ".", matches no folder and ends in the last Add.
    std::string folder = fs::path(rel).begin()->string();
    if (folder == "scenes") return CheckScene(rel);
    if (folder == "prefabs") return CheckPrefab(rel);
    for (const auto& [kindFolder, kind] : AssetCache::Folders()) {
      if (kindFolder == folder) return CheckAsset(rel, kind);
    }
    Add((fs::path(assetsDir) / rel).generic_string(), "not a scene, prefab or asset folder this checker knows");
  }

  // A missing folder gives an empty list, not a problem. The paths are relative to the assets
  // folder, as the checks expect.
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path dir = fs::path(assetsDir) / folder;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ".yaml") {
        out.push_back(fs::relative(entry.path(), assetsDir).generic_string());
      }
    }
    // Directory order is unspecified; sorting keeps the report in the same order from run to run.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The build list is compared with the files only by name. The contents are checked in the walk
  // below, which also covers scenes the list leaves out.
  void CheckEverything(SceneManager& scenes) {
    for (const std::string& name : scenes.buildList()) {
      std::string rel = "scenes/" + name + ".yaml";
      std::error_code ec;
      if (!fs::is_regular_file(fs::path(assetsDir) / rel, ec)) {
        Add((fs::path(assetsDir) / "build.yaml").generic_string(), "scene '" + name + "' has no file " + rel);
      }
    }
    for (const auto& rel : FilesIn("scenes")) CheckScene(rel);
    for (const auto& rel : FilesIn("prefabs")) CheckPrefab(rel);
    for (const auto& [folder, kind] : AssetCache::Folders()) {
      for (const auto& rel : FilesIn(folder)) CheckAsset(rel, kind);
    }
  }

  // A file named on the command line: under the assets folder, relative to
  // it, or anywhere else (a modder's scene before it is copied in).
  void CheckNamed(const std::string& given) {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(assetsDir, ec);
    // The link itself is looked at, not its target, so a dangling link still counts as present. A
    // path not found from the working directory is tried under the assets folder.
    bool here = fs::exists(fs::symlink_status(given, ec));
    fs::path p = fs::weakly_canonical(here ? fs::path(given) : root / given, ec);
    fs::path r = p.lexically_relative(root);
    // With root /g/assets, /g/assets/scenes/a.yaml becomes scenes/a.yaml and is inside;
    // /g/mods/a.yaml becomes ../mods/a.yaml and is outside. A missing file whose path lies inside
    // also goes on to CheckFile.
    if (!r.empty() && *r.begin() != "..") return CheckFile(r.generic_string());
    if (!here) return Add(given, "no such file, here or under the assets folder " + root.string());
    CheckOutside(given);
  }

  // A file outside the assets folder, checked as what the folder it sits in
  // says (a prefab in a folder named prefabs, a scene otherwise); what it
  // refers to comes from the assets folder.
  void CheckOutside(const std::string& path) {
    ++files;
    std::string text;
    std::string reason;
    if (!DataFile::Read(path, text, reason)) return Add(path, "cannot read the file: " + reason);
    // Only the nearest folder counts: prefabs/a.yaml is a prefab, prefabs/old/a.yaml a scene.
    if (fs::path(path).parent_path().filename() == "prefabs") {
      for (const auto& e : SceneLoader::CheckPrefabText(text, path)) Add(e);
      return;
    }
    SceneLoadResult result = SceneLoader::LoadText(text, path, fs::path(path).stem().string());
    for (const auto& e : result.errors) Add(e);
  }
};

}  // namespace

// Only a list of exactly one scene is refused; an empty one passes here.
std::string BuildListProblem(const std::vector<std::string>& buildList) {
  if (buildList.size() != 1) return {};
  return "build.yaml: the build list names only the boot scene '" + Printable(buildList.front()) +
         "'; the boot scene starts the level at index 1, so a level scene must follow it";
}

int RunCheck(const std::string& assetsDir, const std::vector<std::string>& files) {
  Engine engine(assetsDir);
  // The problems are listed below, once each: the engine's log stays quiet.
  Log::SetEchoToStderr(false);
  SceneLoader::Install();
  Run run{assetsDir, {}, 0};
  try {
    engine.scenes().LoadBuildList();
  } catch (const DataError& e) {
    // An unreadable build list is one more problem, not the end: the files are still checked.
    run.Add(e);
  }
  // The one-scene rule is applied only when everything is checked, not when files are named.
  if (files.empty()) {
    if (std::string problem = BuildListProblem(engine.scenes().buildList()); !problem.empty()) {
      run.problems.push_back(problem);
    }
    run.CheckEverything(engine.scenes());
  } else {
    for (const auto& f : files) run.CheckNamed(f);
  }
  for (const auto& p : run.problems) std::fprintf(stderr, "%s\n", p.c_str());
  std::printf("check: %d file%s, %zu problem%s\n", run.files, run.files == 1 ? "" : "s", run.problems.size(),
              run.problems.size() == 1 ? "" : "s");
  return run.problems.empty() ? 0 : 2;
}

}  // namespace cd::app
