// The front end as the engine opens it: a module that cannot be loaded says
// which and why in one line and leaves nothing open; the real one runs an SDL
// window (SDL's own offscreen driver) with ImGui's SDL backend inside it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/frontend/Frontend.h"
#include "platform/frontend/detail/FrontendModule.h"
#include "platform/render/Window.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

std::string Mapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str();
}

struct LoadFailure {
  const char* module;
  const char* reason;  // part of the loader's reason
};

// Declared first: once a test of this program has loaded the front end it stays loaded.
TEST(Frontend, AModuleThatCannotBeLoadedIsNamedWithTheReasonInOneLine) {
  if (FrontendLoaded()) GTEST_SKIP() << "the front end is already loaded in this process";
  test::TestWorld world;
  const LoadFailure cases[] = {
      {"/nonexistent/libcitydash_frontend.so", "cannot open shared object file"},
      // A library that is there but is not the front end.
      {"libm.so.6", "undefined symbol: citydash_frontend_create"},
  };
  for (const LoadFailure& c : cases) {
    SCOPED_TRACE(c.module);
    detail::SetFrontendModuleForTesting(c.module);
    std::string windowError, soundError;
    EXPECT_FALSE(Window::Open(WindowOptions{}, &windowError));
    EXPECT_FALSE(Audio::Open(AudioOutput::Device, &soundError));
    for (const std::string& error : {windowError, soundError}) {
      EXPECT_EQ(error.find(std::string("cannot load ") + c.module + " ("), 0u) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_FALSE(Window::IsOpen());
    EXPECT_FALSE(Audio::IsOpen());
    EXPECT_FALSE(FrontendLoaded());
  }
  detail::SetFrontendModuleForTesting(nullptr);
  EXPECT_EQ(Mapped().find("libSDL2"), std::string::npos) << "nothing of SDL2 stays behind";
  // The failures left nothing behind: the next open loads the real module.
  std::string error;
  EXPECT_NE(OpenFrontend(&error), nullptr) << error;
}

TEST(Frontend, ARealSdlWindowRunsFramesThroughTheModule) {
  // SDL's offscreen driver needs no display; it makes its GL context through EGL.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  test::TestWorld world;
  // SDL's offscreen driver loads EGL and unloads it at the close, and Mesa's
  // driver unloaded with it leaves its allocations behind (the leak checker
  // reports them). The game's own offscreen target keeps EGL and the driver
  // loaded for the process: open it once first.
  std::string error;
  if (Window::OpenOffscreen(8, 8, &error)) Window::Close();
  WindowOptions options;
  options.width = 64;
  options.height = 48;
  options.vsync = false;
  if (!Window::Open(options, &error)) GTEST_SKIP() << "no SDL window on this machine: " << error;
  EXPECT_FALSE(Window::IsOffscreen());
  EXPECT_NE(Mapped().find("libSDL2"), std::string::npos) << "SDL2 comes with the module";
  for (int frame = 0; frame < 3; ++frame) {
    Window::PumpEvents();
    world.Step();
    Window::Present();
  }
  Window::SetFullscreen(true);
  EXPECT_TRUE(Window::IsFullscreen());
  Window::Close();
  EXPECT_FALSE(Window::IsOpen());
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace cd
