#include "app/Checker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/core/Asset.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"

namespace cd::app {
namespace fs = std::filesystem;

namespace {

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
    std::string folder = fs::path(rel).begin()->string();
    if (folder == "scenes") return CheckScene(rel);
    if (folder == "prefabs") return CheckPrefab(rel);
    for (const auto& [kindFolder, kind] : AssetCache::Folders()) {
      if (kindFolder == folder) return CheckAsset(rel, kind);
    }
    Add("assets/" + rel, "not a scene, prefab or asset folder this checker knows");
  }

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
    std::sort(out.begin(), out.end());
    return out;
  }

  void CheckEverything(SceneManager& scenes) {
    for (const std::string& name : scenes.buildList()) {
      std::string rel = "scenes/" + name + ".yaml";
      if (!fs::is_regular_file(fs::path(assetsDir) / rel)) Add("assets/build.yaml", "scene '" + name + "' has no file " + rel);
    }
    for (const auto& rel : FilesIn("scenes")) CheckScene(rel);
    for (const auto& rel : FilesIn("prefabs")) CheckPrefab(rel);
    for (const auto& [folder, kind] : AssetCache::Folders()) {
      for (const auto& rel : FilesIn(folder)) CheckAsset(rel, kind);
    }
  }

  // A file named on the command line: under the assets folder, or relative to it.
  bool Relative(const std::string& given, std::string& rel) {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(assetsDir, ec);
    fs::path p = fs::weakly_canonical(fs::exists(given) ? fs::path(given) : root / given, ec);
    fs::path r = p.lexically_relative(root);
    if (r.empty() || *r.begin() == "..") {
      Add(given, "not a file under the assets folder " + root.string());
      return false;
    }
    rel = r.generic_string();
    return true;
  }
};

}  // namespace

int RunCheck(const std::string& assetsDir, const std::vector<std::string>& files) {
  bool echo = Log::EchoToStderr();
  Log::SetEchoToStderr(false);
  Engine engine(assetsDir);
  SceneLoader::Install();
  Run run{assetsDir, {}, 0};
  try {
    engine.scenes().LoadBuildList();
  } catch (const DataError& e) {
    run.Add(e);
  }
  if (files.empty()) {
    run.CheckEverything(engine.scenes());
  } else {
    for (const auto& f : files) {
      std::string rel;
      if (run.Relative(f, rel)) run.CheckFile(rel);
    }
  }
  Log::SetEchoToStderr(echo);
  for (const auto& p : run.problems) std::fprintf(stderr, "%s\n", p.c_str());
  std::printf("check: %d file%s, %zu problem%s\n", run.files, run.files == 1 ? "" : "s", run.problems.size(),
              run.problems.size() == 1 ? "" : "s");
  return run.problems.empty() ? 0 : 2;
}

}  // namespace cd::app
