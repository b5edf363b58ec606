// Opening the sound output, which loads the front end (and SDL2) at run time:
// without it the game runs silent with the reason; with it, SDL's dummy driver
// plays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/frontend/Frontend.h"
#include "platform/frontend/detail/FrontendModule.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

// Declared first: once a test of this program has loaded the front end it stays loaded.
TEST(Audio, AnOutputThatCannotLoadTheFrontEndStaysClosedWithTheReason) {
  if (FrontendLoaded()) GTEST_SKIP() << "the front end is already loaded in this process";
  test::TestWorld world;
  detail::SetFrontendModuleForTesting("/nonexistent/libcitydash_frontend.so");
  std::string error;
  EXPECT_FALSE(Audio::Open(AudioOutput::Device, &error));
  detail::SetFrontendModuleForTesting(nullptr);
  EXPECT_EQ(error.find("cannot load /nonexistent/libcitydash_frontend.so ("), 0u) << error;
  EXPECT_FALSE(Audio::IsOpen());
  Audio::Play("jump");  // silent, and nothing loaded
  Audio::PlayMusic("music1");
  EXPECT_EQ(Audio::CurrentMusic(), "");
  EXPECT_FALSE(FrontendLoaded());
}

TEST(Audio, TheDeviceOpensAndClosesOnSdlsDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::TestWorld world;
  std::string error;
  for (AudioOutput output : {AudioOutput::Device, AudioOutput::Lockstep}) {
    ASSERT_TRUE(Audio::Open(output, &error)) << error;
    EXPECT_TRUE(Audio::IsOpen());
    world.Step(3);
    Audio::Close();
    EXPECT_FALSE(Audio::IsOpen());
  }
}

}  // namespace
}  // namespace cd
