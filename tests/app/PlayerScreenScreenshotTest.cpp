// A player's screen in a small window (800x480), rendered offscreen: once the
// race is on, the HUD draws nothing but the level title, the settings button,
// the sound panel and the "YOU" marker; the developer controls draw only once
// developer mode is on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "debugpanel/DeveloperMode.h"
#include "gamestate/GameAssets.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/GameBoot.h"
#include "tests/support/TestWorld.h"

namespace {

constexpr int kWidth = 800, kHeight = 480;

class PlayerScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<cd::test::TestWorld>("Empty", cd::test::TestWorld::AssetsDir());
    std::string error;
    if (!cd::Window::OpenOffscreen(kWidth, kHeight, &error)) GTEST_SKIP() << "EGL cannot start here: " << error;
    DeveloperMode::Set(false);  // a player's run, also in a debug build
    ASSERT_NO_FATAL_FAILURE(cd::test::BootToTheFirstLevel(*world));
    world->Step(2);
    world->scene().FindActiveByName("TapToPlay")->GetComponent<cd::Button>()->Click();
    world->Step(5);
    // The city moves from frame to frame; without cameras the HUD is drawn
    // over a plain background.
    for (cd::Camera* camera : cd::Scenes::Active()->FindAll<cd::Camera>()) camera->setEnabled(false);
  }
  void TearDown() override {
    cd::Window::Close();
    world.reset();
    cd::Screen::SetSize(1280, 720);
  }

  std::vector<std::uint8_t> Frame() {
    world->Step();
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(cd::Window::ReadPixels(rgba, w, h, &error)) << error;
    return rgba;
  }

  // The pixels the HUD changes, outside the rectangles of the named objects
  // (pixel rows from the top, as ReadPixels gives them).
  std::size_t HudPixelsOutside(const std::vector<std::string>& allowed) {
    std::vector<cd::Rect> rects;
    for (const std::string& name : allowed) {
      const cd::GameObject* go = world->scene().FindActiveByName(name);
      if (go) rects.push_back(go->GetComponent<cd::RectTransform>()->rect());
    }
    const std::vector<std::uint8_t> withHud = Frame();
    std::vector<cd::Canvas*> canvases = cd::Scenes::Active()->FindAll<cd::Canvas>();
    for (cd::Canvas* canvas : canvases) canvas->setEnabled(false);
    const std::vector<std::uint8_t> sceneOnly = Frame();
    for (cd::Canvas* canvas : canvases) canvas->setEnabled(true);
    std::size_t outside = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs |= std::abs(int(withHud[i + c]) - int(sceneOnly[i + c])) > 2;
        if (!differs) continue;
        // The rim of a label reaches a pixel or two past its rectangle.
        const float ux = x + 0.5f, uy = kHeight - y - 0.5f;
        bool inside = false;
        for (const cd::Rect& r : rects) {
          inside |= ux >= r.x - 3 && ux <= r.x + r.width + 3 && uy >= r.y - 3 && uy <= r.y + r.height + 3;
        }
        outside += inside ? 0 : 1;
      }
    }
    return outside;
  }

  std::unique_ptr<cd::test::TestWorld> world;
};

TEST_F(PlayerScreen, ShowsTheGameAndOnlyDeveloperModeBringsTheRestOut) {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string error;
  if (data) {
    std::filesystem::create_directories(data);
    EXPECT_TRUE(cd::Window::SaveScreenshot(std::string(data) + "/player-screen.png", &error)) << error;
  }
  const std::vector<std::string> players = {"LevelLabel", "SettingsButton", "Sound", "YouMarker", "TurboMenu"};
  EXPECT_EQ(HudPixelsOutside(players), 0u) << "a player's screen draws only the game's own HUD";

  DeveloperMode::Set(true);
  world->Step();
  EXPECT_GT(HudPixelsOutside(players), 2000u) << "the developer controls show in developer mode";
}

}  // namespace
