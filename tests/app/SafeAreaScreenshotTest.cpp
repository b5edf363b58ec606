// A phone held upright with a notch at the top: the first level, rendered
// offscreen, draws no HUD control into the notch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "gamestate/GameAssets.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/GameBoot.h"
#include "tests/support/TestWorld.h"

namespace {

constexpr int kWidth = 360, kHeight = 640, kNotch = 60;

class NotchedPhone : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<cd::test::TestWorld>("Empty", cd::test::TestWorld::AssetsDir());
    std::string error;
    if (!cd::Window::OpenOffscreen(kWidth, kHeight, &error)) GTEST_SKIP() << "EGL cannot start here: " << error;
    cd::Screen::SetSafeArea({0, 0, kWidth, kHeight - kNotch});
    ASSERT_NO_FATAL_FAILURE(cd::test::BootToTheFirstLevel(*world));
    world->Step(5);
  }
  void TearDown() override {
    cd::Window::Close();
    world.reset();
    cd::Screen::SetSize(1280, 720);
    cd::Screen::SetSafeArea({});
  }

  std::vector<std::uint8_t> Frame() {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(cd::Window::ReadPixels(rgba, w, h, &error)) << error;
    return rgba;
  }

  std::unique_ptr<cd::test::TestWorld> world;
};

TEST_F(NotchedPhone, NoHudControlIsDrawnIntoTheCutOut) {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string error;
  if (data) {
    std::filesystem::create_directories(data);
    EXPECT_TRUE(cd::Window::SaveScreenshot(std::string(data) + "/notched-phone.png", &error)) << error;
  }
  // The city moves from frame to frame; without cameras the HUD is drawn
  // over a plain background.
  for (cd::Camera* camera : cd::Scenes::Active()->FindAll<cd::Camera>()) camera->setEnabled(false);
  world->Step();
  std::vector<std::uint8_t> withHud = Frame();

  // Every control's face lies below the notch (labels are checked by their
  // pixels below: their rectangles may be larger than the text).
  for (cd::Canvas* canvas : cd::Scenes::Active()->FindAll<cd::Canvas>()) {
    canvas->gameObject()->ForEachInSubtree(
        [](cd::GameObject* go) {
          auto* rt = go->GetComponent<cd::RectTransform>();
          auto* image = go->GetComponent<cd::Image>();
          if (!rt || !image || image->color.a <= 0.0f) return;
          cd::Rect r = rt->rect();
          EXPECT_LE(r.y + r.height, kHeight - kNotch + 0.01f) << go->name();
        },
        false);
  }

  // The same frame without the HUD: the notch's pixels are the background's alone.
  for (cd::Canvas* canvas : cd::Scenes::Active()->FindAll<cd::Canvas>()) canvas->setEnabled(false);
  world->Step();
  std::vector<std::uint8_t> sceneOnly = Frame();
  ASSERT_EQ(withHud.size(), sceneOnly.size());
  const std::size_t row = static_cast<std::size_t>(kWidth) * 4;
  std::size_t notchDiffs = 0, restDiffs = 0;
  for (std::size_t i = 0; i < withHud.size(); ++i) {
    if (std::abs(int(withHud[i]) - int(sceneOnly[i])) <= 2) continue;
    (i < row * kNotch ? notchDiffs : restDiffs) += 1;
  }
  EXPECT_EQ(notchDiffs, 0u) << "HUD pixels in the notch";
  EXPECT_GT(restDiffs, 1000u) << "the HUD is drawn below it";
}

}  // namespace
