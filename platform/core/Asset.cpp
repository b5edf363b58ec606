/*
 * Loads assets by kind and relative path, and hands later requests for the same pair the same
 * object. Loaders sit in one process-wide table that must hold a kind before its first Load, while
 * the cache and the root folder are EngineLocal state. A request passes the cache, the loader
 * table, the path check and file resolution before the loader runs, and only a finished asset is
 * stored.
 */
#include "platform/core/Asset.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/core/DataFile.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/Errors.h"

namespace cd {
namespace {

struct KindEntry {
  std::string name;
  std::string folder;
  AssetCache::Loader loader;
};

// Registered at start-up, before any engine runs: the same for every engine.
struct Kinds {
  std::unordered_map<std::type_index, KindEntry> kinds;
};

Kinds& registry() {
  static Kinds k;
  return k;
}

struct State {
  // Keyed by kind and path: one file may serve two kinds (a prefab is also a scene file).
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
  std::string root = "assets";
};

State& state() { return EngineLocal<State>(); }

}  // namespace

void AssetCache::RegisterLoader(std::type_index kind, std::string kindName, std::string folder, Loader loader) {
  // Registering a kind again replaces its entry; assets already cached from the earlier loader
  // stay as they are.
  registry().kinds.insert_or_assign(kind, KindEntry{std::move(kindName), std::move(folder), std::move(loader)});
}

std::vector<std::pair<std::string, std::type_index>> AssetCache::Folders() {
  std::vector<std::pair<std::string, std::type_index>> out;
  for (const auto& [kind, entry] : registry().kinds) out.emplace_back(entry.folder, kind);
  // Hash map order is unspecified; sorting by folder gives callers a steady list, except among
  // kinds that share a folder.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

bool AssetCache::HasLoader(std::type_index kind) { return registry().kinds.count(kind) != 0; }

std::string AssetCache::KindName(std::type_index kind) {
  auto it = registry().kinds.find(kind);
  return it == registry().kinds.end() ? std::string("asset") : it->second.name;
}

bool AssetCache::IsSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  if (path.find('\0') != std::string::npos) return false;
  // Compares whole path parts, so "a/../b" is refused while "a..b/c" passes.
  for (const auto& part : std::filesystem::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

std::shared_ptr<Asset> AssetCache::Load(std::type_index kind, const std::string& relativePath) {
  State& s = state();
  auto found = s.cache.find({kind, relativePath});
  // A hit can skip the path check below, since only paths that passed it are ever stored.
  if (found != s.cache.end()) return found->second;
  auto k = registry().kinds.find(kind);
  if (k == registry().kinds.end()) {
    throw DataError({relativePath}, "no loader for this kind of asset");
  }
  if (!IsSafeRelativePath(relativePath)) {
    throw DataError({relativePath}, "asset paths are relative to the assets folder and may not contain '..'");
  }
  std::string full;
  std::string reason;
  if (!DataFile::Resolve(s.root, relativePath, full, reason)) {
    if (reason == "no such file") throw DataError({relativePath}, "no " + k->second.name + " asset at this path");
    throw DataError({relativePath}, "the " + k->second.name + " asset " + reason);
  }
  // Said here in the asset's own words; the loaders' DataFile::Read refuses such a file too.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) {
    throw DataError({relativePath}, "the " + k->second.name + " asset is not a regular file");
  }
  std::shared_ptr<Asset> asset = k->second.loader(relativePath, full);
  asset->path_ = relativePath;
  s.cache[{kind, relativePath}] = asset;
  return asset;
}

std::size_t AssetCache::UnloadUnused() {
  std::size_t dropped = 0;
  auto& cache = state().cache;
  for (auto it = cache.begin(); it != cache.end();) {
    // A count of one means only the cache holds the asset. If one cached asset holds another that
    // is visited first, the held one survives this pass and can go on the next call.
    if (it->second.use_count() == 1) {
      it = cache.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

void AssetCache::Clear() { state().cache.clear(); }

// Cached assets stay, so a path loaded under the old root keeps returning that object until it is
// dropped.
void AssetCache::SetRoot(std::string assetsDir) { state().root = std::move(assetsDir); }

const std::string& AssetCache::Root() { return state().root; }

}  // namespace cd
