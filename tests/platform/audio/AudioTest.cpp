// Opening the sound output, which loads SDL2 at run time: without the library
// the game runs silent with the reason; with it, SDL's dummy driver plays.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "platform/audio/Audio.h"
#include "platform/render/detail/SdlLibrary.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

// Declared first: once a test of this program has loaded SDL2 it stays loaded.
TEST(Audio, AnOutputThatCannotLoadSdlStaysClosedWithTheReason) {
  if (detail::SdlLoaded()) GTEST_SKIP() << "SDL2 is already loaded in this process";
  test::TestWorld world;
  detail::SetSdlLibraryForTesting("libcitydash-no-such-library.so.0");
  std::string error;
  EXPECT_FALSE(Audio::Open(AudioOutput::Device, &error));
  detail::SetSdlLibraryForTesting(nullptr);
  EXPECT_EQ(error.find("cannot load libcitydash-no-such-library.so.0 ("), 0u) << error;
  EXPECT_FALSE(Audio::IsOpen());
  Audio::Play("jump");  // silent, and nothing loaded
  Audio::PlayMusic("music1");
  EXPECT_EQ(Audio::CurrentMusic(), "");
  EXPECT_FALSE(detail::SdlLoaded());
}

TEST(Audio, TheDeviceOpensAndClosesThroughTheLoadedLibrary) {
  std::string error;
  ASSERT_TRUE(detail::LoadSdl(&error)) << error;
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  test::TestWorld world;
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
