#pragma once
// Assets: data files under assets/ (materials, animator controllers, curves,
// prefabs) shared by everything that refers to them. Each kind registers a
// loader; the cache hands out the same object for the same path, so changing
// a shared asset changes it for every user.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace cd {

class Asset {
 public:
  virtual ~Asset() = default;
  /// Path relative to the assets folder ("materials/Road1.yaml").
  const std::string& path() const { return path_; }

 private:
  friend class AssetCache;
  std::string path_;
};

template <class T>
using AssetRef = std::shared_ptr<T>;

class AssetCache {
 public:
  /// Builds an asset of one kind from its file. Throws DataError naming the
  /// file, line and column of what is wrong.
  using Loader = std::function<std::shared_ptr<Asset>(const std::string& relativePath, const std::string& fullPath)>;

  /// folder: where files of this kind live under assets/ ("materials"), so
  /// that the scene checker can check every one of them.
  static void RegisterLoader(std::type_index kind, std::string kindName, std::string folder, Loader loader);
  template <class T>
  static void RegisterLoader(std::string kindName, std::string folder,
                             std::function<std::shared_ptr<T>(const std::string&, const std::string&)> load) {
    RegisterLoader(
        typeid(T), std::move(kindName), std::move(folder),
        [load](const std::string& rel, const std::string& full) -> std::shared_ptr<Asset> { return load(rel, full); });
  }
  /// (folder, kind) of every registered kind.
  static std::vector<std::pair<std::string, std::type_index>> Folders();
  static bool HasLoader(std::type_index kind);
  static std::string KindName(std::type_index kind);

  /// Loads (or returns the cached) asset of that kind. Throws DataError for a
  /// path that is absolute, leaves the assets folder, does not exist or does
  /// not parse, and for a kind without a loader.
  static std::shared_ptr<Asset> Load(std::type_index kind, const std::string& relativePath);
  template <class T>
  static std::shared_ptr<T> Load(const std::string& relativePath) {
    return std::static_pointer_cast<T>(Load(typeid(T), relativePath));
  }

  /// Drops cached assets that nobody else holds; returns how many.
  static std::size_t UnloadUnused();
  /// Drops every cached asset (engine shutdown, tests).
  static void Clear();
  /// The assets folder that relative paths are read from.
  static void SetRoot(std::string assetsDir);
  static const std::string& Root();
  /// Checks a relative asset path: no absolute path, no "..", no backslash.
  static bool IsSafeRelativePath(const std::string& path);
};

}  // namespace cd
