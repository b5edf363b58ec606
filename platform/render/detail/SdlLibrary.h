#pragma once
// SDL2 is opened at run time by the window and the audio device, not linked
// into the game: a headless race, the checker and --version then never map it
// nor the forty-odd libraries it needs (sound servers, X11, Wayland, systemd),
// whose dynamic linking was half of a short run's start-up.
//
// SdlLibrary.cpp defines each SDL function that the engine and ImGui's SDL
// backend call, under SDL's own name and declaration (SDL's headers are still
// included, for types and constants), and forwards it to the library's. So
// callers read as plain SDL. Call LoadSdl before the first of them (before
// SDL_InitSubSystem); calling one earlier is a bug and aborts with its name.
// An SDL function not defined there fails to link: add it to the file's table.

#include <string>

namespace cd::detail {

/// The library's soname, as Debian's libsdl2-2.0-0 installs it.
inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

/// Opens SDL2 and finds each function the game calls. Once it has worked it
/// stays loaded for the process and later calls return true at once. False,
/// with one line naming the library and the loader's reason in `error`, when
/// the library or one of its functions is missing; a later call tries again.
/// Thread-safe.
bool LoadSdl(std::string* error);
bool SdlLoaded();

/// Tests only: the soname LoadSdl opens from now on (nullptr: SDL2's again),
/// so that a test can see the failure path without uninstalling SDL2. Once
/// SDL2 is loaded, changes nothing.
void SetSdlLibraryForTesting(const char* soname);

}  // namespace cd::detail
