// SDL2 opened at run time: a window that cannot load it says why in one line
// and leaves nothing half open; with the library there, a real SDL window
// (SDL's own offscreen driver) runs frames, the window's SDL calls and those
// of ImGui's SDL backend going through the loaded library.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "platform/render/Window.h"
#include "platform/render/detail/SdlLibrary.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

struct LoadFailure {
  const char* soname;
  const char* reason;  // part of the loader's reason
};

// Declared first: once a test of this program has loaded SDL2 it stays loaded.
TEST(SdlLibrary, AWindowThatCannotLoadSdlSaysWhichLibraryAndWhyInOneLine) {
  if (detail::SdlLoaded()) GTEST_SKIP() << "SDL2 is already loaded in this process";
  test::TestWorld world;
  const LoadFailure cases[] = {
      {"libcitydash-no-such-library.so.0", "cannot open shared object file"},
      // A library that is there but is not SDL: the first missing function is named.
      {"libm.so.6", "undefined symbol: SDL_InitSubSystem"},
  };
  for (const LoadFailure& c : cases) {
    SCOPED_TRACE(c.soname);
    detail::SetSdlLibraryForTesting(c.soname);
    std::string error;
    EXPECT_FALSE(Window::Open(WindowOptions{}, &error));
    EXPECT_EQ(error.find(std::string("cannot load ") + c.soname + " ("), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(Window::IsOpen());
    EXPECT_FALSE(detail::SdlLoaded());
  }
  detail::SetSdlLibraryForTesting(nullptr);
  // The failures left nothing behind: the next open loads the real library.
  std::string error;
  EXPECT_TRUE(detail::LoadSdl(&error)) << error;
}

TEST(SdlLibrary, ARealSdlWindowRunsFramesThroughTheLoadedLibrary) {
  std::string error;
  ASSERT_TRUE(detail::LoadSdl(&error)) << error;
  // SDL's offscreen driver needs no display; it makes its GL context through EGL.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  test::TestWorld world;
  // SDL's offscreen driver loads EGL and unloads it at the close, and Mesa's
  // driver unloaded with it leaves its allocations behind (the leak checker
  // reports them). The game's own offscreen target keeps EGL and the driver
  // loaded for the process: open it once first.
  if (Window::OpenOffscreen(8, 8, &error)) Window::Close();
  WindowOptions options;
  options.width = 64;
  options.height = 48;
  options.vsync = false;
  if (!Window::Open(options, &error)) GTEST_SKIP() << "no SDL window on this machine: " << error;
  EXPECT_FALSE(Window::IsOffscreen());
  for (int frame = 0; frame < 3; ++frame) {
    Window::PumpEvents();
    world.Step();
    Window::Present();
  }
  Window::SetFullscreen(true);
  Window::Close();
  EXPECT_FALSE(Window::IsOpen());
}

}  // namespace
}  // namespace cd
