// Where the engine gets its front end. The one switch between the two builds:
// natively the implementation is a module loaded here on first use; with
// CITYDASH_FRONTEND_LINKED (the web build) it is linked into the program and
// its factory is called directly.

#include <atomic>
#include <mutex>
#include <string>

#include "platform/frontend/Frontend.h"
#include "platform/frontend/detail/FrontendModule.h"

#if !CITYDASH_FRONTEND_LINKED
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>
#endif

namespace cd {
namespace {

std::mutex g_mutex;
// Set once, under the lock, and never changed after: readers need no lock.
std::atomic<Frontend*> g_frontend{nullptr};
const char* g_testModule = nullptr;

#if CITYDASH_FRONTEND_LINKED

Frontend* Load(std::string* error) {
  Frontend* frontend = citydash_frontend_create(detail::kFrontendVersion);
  if (!frontend && error) *error = "the front end linked into the game is not this build's";
  return frontend;
}

#else

namespace fs = std::filesystem;

// Whether `path` is `folder` or inside it.
bool Inside(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// Beside the executable (the build folder), then where the package installs
// it (PREFIX/lib/citydash for PREFIX/bin/citydash), then, for programs that
// live deeper in the build folder (tests, benchmarks), the build folder's own.
// An installed game never loads code from where it was built.
std::vector<fs::path> Candidates() {
  std::vector<fs::path> places;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return places;
  places.push_back(exe.parent_path() / detail::kFrontendModule);
  places.push_back(exe.parent_path().parent_path() / "lib" / "citydash" / detail::kFrontendModule);
  const fs::path built = CITYDASH_FRONTEND_BUILD_MODULE;
  if (Inside(exe, built.parent_path()) && std::find(places.begin(), places.end(), built) == places.end()) {
    places.push_back(built);
  }
  return places;
}

std::string Failure(const std::string& path, const std::string& reason) {
  return "cannot load " + path + " (" + reason + ")";
}

Frontend* LoadModule(const std::string& path, std::string* error) {
  // Local: SDL's names stay the module's, found by no one else. Now, not lazily:
  // a missing symbol fails here with its name rather than on its first call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    if (error) *error = Failure(path, why ? why : "no reason given");
    return nullptr;
  }
  using Factory = Frontend* (*)(int);
  auto create = reinterpret_cast<Factory>(dlsym(module, detail::kFrontendFactory));
  if (!create) {
    const char* why = dlerror();
    if (error) *error = Failure(path, why ? why : "no reason given");
    dlclose(module);
    return nullptr;
  }
  Frontend* frontend = create(detail::kFrontendVersion);
  if (!frontend) {
    if (error) *error = Failure(path, "built from other sources than this game");
    dlclose(module);
    return nullptr;
  }
  // Kept open for the life of the process: SDL's threads and the front end's
  // state live in it, and a later window or sound device would open it again.
  return frontend;
}

Frontend* Load(std::string* error) {
  if (g_testModule) return LoadModule(g_testModule, error);
  std::vector<fs::path> places = Candidates();
  for (const fs::path& place : places) {
    std::error_code ec;
    if (fs::exists(place, ec)) return LoadModule(place.string(), error);
  }
  if (error) {
    std::string looked;
    for (const fs::path& place : places) looked += (looked.empty() ? "" : ", ") + place.parent_path().string();
    *error =
        Failure(detail::kFrontendModule, places.empty() ? "cannot find the executable's folder" : "not in " + looked);
  }
  return nullptr;
}

#endif

}  // namespace

Frontend* OpenFrontend(std::string* error) {
  if (Frontend* f = g_frontend.load(std::memory_order_acquire)) return f;
  std::lock_guard lock(g_mutex);
  if (Frontend* f = g_frontend.load(std::memory_order_relaxed)) return f;
  Frontend* frontend = Load(error);
  g_frontend.store(frontend, std::memory_order_release);
  return frontend;
}

bool FrontendLoaded() { return g_frontend.load(std::memory_order_acquire) != nullptr; }

namespace detail {

void SetFrontendModuleForTesting(const char* path) {
  std::lock_guard lock(g_mutex);
  g_testModule = path;
}

}  // namespace detail
}  // namespace cd
