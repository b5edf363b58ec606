/*
 * Finds each data folder by taking the first candidate that fits: a non-empty environment
 * variable, used without checking the folder, then one derived from the running executable, then a
 * path fixed at build time.
 */
#include "app/DataPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace cd::app {
namespace fs = std::filesystem;
namespace {

// PREFIX/share/citydash for an executable in PREFIX/bin; empty when unknown.
fs::path InstalledDataDir() {
  std::error_code ec;
  // The link names the executable itself, whatever the working directory: /usr/bin/citydash leads
  // to /usr/share/citydash.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().parent_path() / "share" / "citydash";
}

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

std::string DefaultAssetsDir() {
  if (const char* env = std::getenv("CITYDASH_ASSETS"); env && *env) return env;
  fs::path installed = InstalledDataDir() / "assets";
  std::error_code ec;
  // The build list must be there too, so a bare assets folder is passed over.
  if (IsDir(installed) && fs::is_regular_file(installed / "build.yaml", ec)) return installed.string();
  return std::string(CITYDASH_SOURCE_DIR) + "/assets";
}

std::string DefaultSoundsDir() {
  if (const char* env = std::getenv("CITYDASH_SOUNDS"); env && *env) return env;
  fs::path installed = InstalledDataDir() / "sounds";
  if (IsDir(installed)) return installed.string();
  return CITYDASH_BUILD_SOUNDS;
}

}  // namespace cd::app
