#pragma once
// How the engine finds the front end's implementation: the module's file name,
// its one exported function and the interface's version both sides were built
// with.

namespace cd {
class Frontend;
}

namespace cd::detail {

/// The module's file name, beside the executable in the build folder and in
/// PREFIX/lib/citydash/ once installed.
inline constexpr const char* kFrontendModule = "libcitydash_frontend.so";
inline constexpr const char* kFrontendFactory = "citydash_frontend_create";
/// Raised whenever the Frontend class changes, so that a module built from
/// other sources refuses to load instead of calling through a stale vtable.
inline constexpr int kFrontendVersion = 1;

/// Tests only: the module OpenFrontend loads from now on (nullptr: the usual
/// places again), so that a test sees the failure paths without removing the
/// module. Once a front end is loaded, changes nothing.
void SetFrontendModuleForTesting(const char* path);

}  // namespace cd::detail

/// The front end made once for the process; nullptr when `version` is not the
/// module's own kFrontendVersion.
extern "C" cd::Frontend* citydash_frontend_create(int version);
