// The ghost on screen: level 1 rendered offscreen while it waits for its tap,
// a ghost standing beside the hero. Where the ghost's head is drawn, the frame
// shows a blend of the ghost and what is behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "gamestate/GameAssets.h"
#include "gamestate/GhostSetting.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "replay/GhostSystem.h"
#include "tests/support/GameBoot.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::Vector3;
using cd::replay::GhostSystem;
using cd::replay::GhostTrack;

constexpr int kWidth = 960, kHeight = 540;

using Rgb = std::array<int, 3>;

// Boots level 1 into an offscreen window with a ghost whose track has a single sample, while the
// race still waits for its tap. FrameAt then steps this world and reads back what was drawn, so
// the window has to stay open for the whole test.
class GhostOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<cd::test::TestWorld>("Empty", cd::test::TestWorld::AssetsDir());
    cd::Settings::SetFolder(dir.dir() + "/data");
    std::string error;
    // Without EGL the test is skipped, not failed. GoogleTest still calls TearDown after a skip in
    // SetUp, so TearDown also runs with a window that did not open.
    if (!cd::Window::OpenOffscreen(kWidth, kHeight, &error)) GTEST_SKIP() << "EGL cannot start here: " << error;
    cd::Screen::SetSize(kWidth, kHeight);
    // Set before the boot, so that the source is in place when the level arrives and the track is
    // asked for.
    world->engine().System<GhostSystem>().SetSource([](int, std::string&) -> std::optional<GhostTrack> {
      // Beside the hero's start and a little ahead, mid-stride.
      GhostTrack t;
      t.states = {"Run"};
      // State 0 is the index of "Run" in `states`, and 0.3 is the clip time.
      t.samples.push_back({{-1.8f, 0.1f, 3.5f}, {}, 0, 0.3f});
      return t;
    });
    ASSERT_NO_FATAL_FAILURE(cd::test::BootToTheFirstLevel(*world));
    // The tap-to-play overlay would tint the whole frame.
    for (cd::Canvas* canvas : cd::Scenes::Active()->FindAll<cd::Canvas>()) canvas->setEnabled(false);
    world->Step(5);
  }
  void TearDown() override {
    cd::Window::Close();
    world.reset();
    // The screen size outlives the world, so it is put back for tests that run later in the same
    // process.
    cd::Screen::SetSize(1280, 720);
  }

  GhostSystem& ghosts() { return world->engine().System<GhostSystem>(); }

  // The mean colour of the 3 x 3 pixels round where `point` is drawn in the
  // next frame (the camera rig may still be settling, so it is placed anew).
  Rgb FrameAt(const cd::GameObject& point) {
    world->Step();
    Vector3 p = cd::Camera::main()->WorldToScreenPoint(point.position());
    // Screen points count y from the bottom, pixel rows from the top: a y of 400.7 is cut to 400
    // and becomes row 540 - 1 - 400 = 139.
    const int x = static_cast<int>(p.x), y = kHeight - 1 - static_cast<int>(p.y);
    // This check does not stop the function, so the clamps below keep the reads inside the picture
    // when the point lies outside it. An x of 2 to 957 leaves room for a neighbour on both sides.
    EXPECT_TRUE(p.z > 0 && x > 1 && x < kWidth - 2 && y > 1 && y < kHeight - 2) << "out of the picture";
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(cd::Window::ReadPixels(rgba, w, h, &error)) << error;
    Rgb sum{};
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        std::size_t at = (static_cast<std::size_t>(std::clamp(y + dy, 0, h - 1)) * static_cast<std::size_t>(w) +
                          static_cast<std::size_t>(std::clamp(x + dx, 0, w - 1))) *
                         4;
        for (int c = 0; c < 3; ++c) sum[c] += rgba[at + c];
      }
    }
    for (int& c : sum) c /= 9;
    return sum;
  }

  cd::test::TempAssets dir;
  std::unique_ptr<cd::test::TestWorld> world;
};

// The channel differences added up, from 0 to 765: (200, 100, 50) against (180, 110, 50) gives 30.
int Distance(const Rgb& a, const Rgb& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Compares the same spot in three states: the ghost at its default opacity, solid, and hidden. The
// order matters, since the opacity and the setting stay in force for the frames that follow.
TEST_F(GhostOnScreen, TheGhostIsDrawnSeeThroughWhereItStands) {
  ASSERT_NE(ghosts().ghost(), nullptr);
  cd::GameObject* head = ghosts().ghost()->root()->FindChild("Model/Hips/Spine/Chest/Neck/Head/HeadMesh");
  ASSERT_NE(head, nullptr);
  const Rgb seeThrough = FrameAt(*head);
  if (const char* data = std::getenv("XDG_DATA_HOME")) {
    std::filesystem::create_directories(data);
    std::string error;
    EXPECT_TRUE(cd::Window::SaveScreenshot(std::string(data) + "/ghost.png", &error)) << error;
  }
  ghosts().SetOpacity(1.0f);
  const Rgb solid = FrameAt(*head);

  GhostSetting::SetEnabled(false);
  // Switching the ghost off hides it but keeps the model, so `head` still gives a position to aim
  // at.
  const Rgb behind = FrameAt(*head);

  SCOPED_TRACE(testing::Message() << "see-through " << seeThrough[0] << "," << seeThrough[1] << "," << seeThrough[2]
                                  << "  solid " << solid[0] << "," << solid[1] << "," << solid[2] << "  behind "
                                  << behind[0] << "," << behind[1] << "," << behind[2]);
  EXPECT_GT(Distance(solid, behind), 60) << "a solid ghost stands out from what is behind it";
  EXPECT_GT(Distance(seeThrough, behind), 15) << "the ghost is drawn";
  EXPECT_GT(Distance(seeThrough, solid), 15) << "but not solid";
  for (int c = 0; c < 3; ++c) {
    // A blended channel lies between its two ends, with 6 levels of slack for rounding and small
    // changes between frames. With solid 200 and behind 100, anything from 94 to 206 passes.
    EXPECT_GE(seeThrough[c], std::min(solid[c], behind[c]) - 6) << "channel " << c;
    EXPECT_LE(seeThrough[c], std::max(solid[c], behind[c]) + 6) << "channel " << c;
  }
}

}  // namespace
