/*
 * Checks the simulated network's ads by the pixels they leave on the screen. The fixture opens an
 * offscreen window, fills the game with blue and sets up a network that draws overlays and has no
 * latency. Each Draw runs a frame and reads the picture back, and the test then samples single
 * points for sky, banner or interstitial.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/adsdk/AdSdk.h"
#include "platform/adsdk/detail/SimulatedAdNetwork.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
// Allows 4 levels of difference in each channel for the ads' colours. The sky is compared exactly.
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4; }

// The interstitial's and the banner's own colours.
constexpr Rgb kInterstitial{237, 92, 31};
constexpr Rgb kBanner{242, 217, 51};

// An offscreen window over a game that is all blue sky, and the simulated
// network drawing over it.
class AdOverlay : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 180;

  void SetUp() override {
    std::string error;
    // A skip here leaves out the test body, but TearDown still runs, so Close is also called when
    // no window was opened.
    if (!Window::OpenOffscreen(kWidth, kHeight, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
    GameObject* eye = world.Create("Main Camera");
    eye->setTag("MainCamera");
    eye->AddComponent<Camera>()->background = Color(0, 0, 1);
    AdNetworkOptions o;
    o.showOverlays = true;
    o.latency = 0;
    AdSdk::Configure(o);
    // The cast throws if the configured network is not the simulated one, so Configure has to come
    // first.
    net = &dynamic_cast<detail::SimulatedAdNetwork&>(AdSdk::Network());
    net->Init("key", {AdUnit::Interstitial, AdUnit::Banner});
  }
  void TearDown() override { Window::Close(); }

  void Draw() {
    world.Step();
    std::string error;
    ASSERT_TRUE(Window::ReadPixels(pixels, w, h, &error)) << error;
  }
  Rgb At(int x, int y) const {
    // Four bytes a pixel, rows from the top: At(5, 175) in a picture 320 wide starts at byte (175
    // * 320 + 5) * 4 = 224020.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }

  test::TestWorld world;
  detail::SimulatedAdNetwork* net = nullptr;
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
};

TEST_F(AdOverlay, AnInterstitialCoversTheGameAndTheBannerSitsAtTheBottom) {
  net->LoadInterstitial();
  net->LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
  Draw();
  Draw();
  const Rgb sky = At(5, 5);
  EXPECT_EQ(sky, (Rgb{0, 0, 255}));
  EXPECT_TRUE(Near(At(5, kHeight - 5), kBanner)) << At(5, kHeight - 5);
  EXPECT_EQ(At(5, kHeight - 80), sky) << "the banner is a strip, not the screen";

  net->ShowInterstitial();
  Draw();
  // The last point showed the banner before, so the interstitial must cover that as well as the
  // game.
  for (auto [x, y] : {std::pair{5, 5}, {kWidth - 5, kHeight * 3 / 4}, {5, kHeight - 5}}) {
    EXPECT_TRUE(Near(At(x, y), kInterstitial)) << "at " << x << ", " << y << ": " << At(x, y);
  }
  // A picture to look at, beside the tests' settings.
  if (const char* dir = std::getenv("XDG_DATA_HOME")) {
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_TRUE(Window::SaveScreenshot(std::string(dir) + "/interstitial.png", &error)) << error;
  }

  net->CloseFullScreen();
  Draw();
  EXPECT_EQ(At(5, 5), sky);
}

}  // namespace
}  // namespace cd
