/*
 * Draws small scenes into an offscreen window, reads the frame back and checks the colours at
 * chosen pixels. The fixture opens the window and builds a camera, ground and fog; a test adds its
 * objects, calls Draw(), then samples with At() or AtWorld(). Both samplers read the buffer left
 * by the latest Draw(), so a scene change shows up only after another Draw(). The demo scene test
 * stands apart, with its own world and a larger target, and checks the render counters instead of
 * pixels.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <imgui.h>

#include "platform/core/Asset.h"
#include "platform/render/Camera.h"
#include "platform/render/DemoScene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Overlay.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/render/detail/Stb.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

struct Rgb {
  int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The tolerance applies per channel and is inclusive: with 3, (3, 0, 252) still matches (0, 0,
// 255), while (4, 0, 255) does not.
bool Near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// An engine and an offscreen target of 160 x 90 with a camera at eye height
// looking down +z over a long grey ground, a blue sky and cyan fog.
class OffscreenRender : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 90;

  void SetUp() override {
    std::string error;
    // A skip here keeps the test body from running, but TearDown() still runs, so Window::Close()
    // is also reached when nothing was opened.
    if (!Window::OpenOffscreen(kWidth, kHeight, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
    // This is (65, 238, 255), the value the tests expect where fog hides the ground completely.
    RenderSettings::SetFogColor(*Color::ParseHtml("#41EEFF"));
    RenderSettings::SetFog(true, 10.0f, 40.0f);

    GameObject* eye = world.Create("Main Camera", {0, 1, -5});
    eye->setTag("MainCamera");
    camera = eye->AddComponent<Camera>();
    camera->background = Color(0, 0, 1);
    camera->farClip = 1000;

    GameObject* ground = world.Create("Ground", {0, 0, 400});
    ground->setLocalScale({2000, 1, 1000});
    auto* r = ground->AddComponent<MeshRenderer>();
    r->mesh = "plane";
    r->setSharedMaterial(AssetCache::Load<Material>("materials/Ground.yaml"));
  }
  void TearDown() override { Window::Close(); }

  // Leaves the mesh at the renderer's default, which the tests sample as a cube of side 1 times
  // the scale, centred on the given point. The renderer is returned so that a test can swap the
  // mesh, hide it or give it a property block.
  MeshRenderer* Box(const char* name, Vector3 at, const char* material, Vector3 scale = Vector3::one()) {
    GameObject* go = world.Create(name, at);
    go->setLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->setSharedMaterial(AssetCache::Load<Material>(material));
    return r;
  }

  // The ASSERTs leave this helper, not the calling test, which carries on with whatever size and
  // pixels it has. At() therefore checks its bounds against w and h instead of the constants.
  void Draw() {
    world.Step();
    std::string error;
    ASSERT_TRUE(Window::ReadPixels(pixels, w, h, &error)) << error;
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
  }
  // x from the left, y from the top, as in the picture.
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) {
      ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the " << w << "x" << h << " picture";
      return {-1, -1, -1};
    }
    // Four bytes per pixel, rows packed without padding, top row first: At(5, 5) in a 160-wide
    // picture starts at byte (5 * 160 + 5) * 4 = 3220.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Light and dark runs along a row (cells of the checker texture).
  int CheckerCells(int x0, int x1, int y) const {
    int lo = 255, hi = 0;
    for (int x = x0; x <= x1; ++x) {
      lo = std::min(lo, At(x, y).r);
      hi = std::max(hi, At(x, y).r);
    }
    // Without enough contrast the midpoint would lie within rounding noise, and tiny differences
    // would count as cells.
    if (hi - lo < 40) return 1;  // one flat colour
    const int middle = (lo + hi) / 2;
    int cells = 1;
    bool light = At(x0, y).r > middle;
    for (int x = x0 + 1; x <= x1; ++x) {
      bool now = At(x, y).r > middle;
      // Counts changes of side across the midpoint, starting from one, so a light, dark, light row
      // gives two changes and three cells.
      if (now != light) ++cells;
      light = now;
    }
    return cells;
  }
  // Screen points have y going up from the bottom, the picture has it going down, hence the flip.
  // A point at the camera's own height projects to y = 45 and so reads row 90 - 1 - 45 = 44, just
  // above the horizon. The pixel shows whatever is frontmost there, not necessarily the surface at
  // that point. Needs an earlier Draw(), since h is 0 until then.
  Rgb AtWorld(Vector3 point) const {
    Vector3 s = camera->WorldToScreenPoint(point);
    return At(static_cast<int>(s.x), h - 1 - static_cast<int>(s.y));
  }

  test::TestWorld world;
  Camera* camera = nullptr;
  // Overwritten by each Draw(); colours to compare across frames must be taken as Rgb values
  // first.
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
};

TEST_F(OffscreenRender, SkyFogAndALitRedBoxWhereTheCameraPutsThem) {
  // Placed to the left so that the centre column, sampled below for sky, fog and ground, stays
  // clear.
  Box("Red", {-1.5f, 1, 0}, "materials/Red.yaml");
  Draw();
  EXPECT_EQ(Screen::width(), kWidth);
  EXPECT_TRUE(world.engine().FindSystem<RenderSystem>()->stats().drewScene);

  // Top row: the sky. Just under the horizon the ground is past the fog's
  // end: only fog. Near the camera the ground is itself.
  EXPECT_TRUE(Near(At(kWidth / 2, 0), {0, 0, 255})) << At(kWidth / 2, 0);
  EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2 + 1), {65, 238, 255})) << At(kWidth / 2, kHeight / 2 + 1);
  Rgb nearGround = At(kWidth / 2, kHeight - 1);
  EXPECT_FALSE(Near(nearGround, {65, 238, 255}, 40)) << nearGround;
  // Fog would fail this by a wide margin: its red and blue differ by 190.
  EXPECT_LT(std::abs(nearGround.r - nearGround.b), 40) << "grey ground: " << nearGround;

  // The box's face towards the camera: red, lit (brighter than ambient alone).
  Rgb box = AtWorld({-1.5f, 1, -0.5f});
  EXPECT_GT(box.r, 150) << box;
  EXPECT_LT(box.g, 60) << box;
  EXPECT_LT(box.b, 60) << box;
}

// Flat parts (every box face) are lit with one colour per face, curved ones
// smoothly per pixel: a sphere lit from the side shades in many small steps
// across its middle row, a box's front face in none.
TEST_F(OffscreenRender, BoxFacesShadeFlatAndSpheresSmoothly) {
  RenderSettings::SetLight(Color::white(), Vector3(1, 0, 0.3f).normalized());
  MeshRenderer* sphere = Box("Ball", {-1.2f, 1, 0}, "materials/Red.yaml", {2, 2, 2});
  sphere->mesh = "sphere";
  Box("Crate", {1.2f, 1, 0}, "materials/Red.yaml", {1.5f, 1.5f, 1.5f});
  Draw();
  struct Row {
    const char* what;
    float fromX, toX, z;
    int minShades, maxShades;
  };
  // Both rows are sampled at the depth of the front: z = -1 for the ball of radius 1, z = -0.75
  // for the crate of side 1.5. The x ranges stop short of the outlines so that no background gets
  // in. The sphere takes about 60 samples, so 1000 amounts to no upper limit.
  for (const Row& row : {Row{"sphere", -1.8f, -0.6f, -1.0f, 8, 1000}, Row{"box front", 0.7f, 1.7f, -0.75f, 1, 1}}) {
    std::vector<int> shades;
    int biggestStep = 0;
    for (float x = row.fromX; x <= row.toX; x += 0.02f) {
      const int red = AtWorld({x, 1, row.z}).r;
      if (!shades.empty()) biggestStep = std::max(biggestStep, std::abs(red - shades.back()));
      // Equal neighbours collapse into one entry, so the size counts runs of a shade and back() is
      // always the previous sample. A single entry for the box means that its samples were all
      // identical.
      if (shades.empty() || shades.back() != red) shades.push_back(red);
    }
    EXPECT_GE(static_cast<int>(shades.size()), row.minShades) << row.what;
    EXPECT_LE(static_cast<int>(shades.size()), row.maxShades) << row.what;
    EXPECT_LT(biggestStep, 30) << row.what << ": no facets";
  }
}

// The first Draw() matters: it puts a frame with the old colour behind the change, so a colour
// read just once at start-up would fail. #B860FD is (184, 96, 253).
TEST_F(OffscreenRender, FogColourChangesTakeEffectNextFrame) {
  Draw();
  RenderSettings::SetFogColor(*Color::ParseHtml("#B860FD"));
  Draw();
  EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2 + 1), {184, 96, 253})) << At(kWidth / 2, kHeight / 2 + 1);
}

TEST_F(OffscreenRender, APropertyBlockChangesOneRendererOnly) {
  auto fade = AssetCache::Load<Material>("materials/WallFade.yaml");
  MeshRenderer* left = Box("Left", {-1.2f, 1, 0}, "materials/WallFade.yaml");
  Box("Right", {1.2f, 1, 0}, "materials/WallFade.yaml");
  Draw();
  Rgb leftBefore = AtWorld({-1.2f, 1, -0.5f});
  EXPECT_GT(leftBefore.r, 120) << leftBefore;
  // Guards the later checks: if the sky already showed here, fading out would prove nothing.
  EXPECT_LT(leftBefore.b, 120) << "the wall, not the sky behind: " << leftBefore;

  MaterialPropertyBlock gone;
  gone.SetFloat("_Opaque", 0.0f);
  left->SetPropertyBlock(gone);
  Draw();
  EXPECT_FLOAT_EQ(fade->GetFloat("_Opaque"), 1.0f) << "the shared material is untouched";
  Rgb leftAfter = AtWorld({-1.2f, 1, -0.5f});
  Rgb rightAfter = AtWorld({1.2f, 1, -0.5f});
  EXPECT_TRUE(Near(leftAfter, {0, 0, 255})) << "faded out, the sky shows: " << leftAfter;
  // The boxes mirror each other about the camera's axis and face the same way, so the right one
  // can be held against the left one's earlier colour.
  EXPECT_TRUE(Near(rightAfter, leftBefore, 2)) << rightAfter << " vs " << leftBefore;

  // Half faded: between the wall and the sky.
  gone.SetFloat("_Opaque", 0.5f);
  // Handed over again after the change, so the test does not depend on whether the renderer keeps
  // a copy of the block.
  left->SetPropertyBlock(gone);
  Draw();
  Rgb half = AtWorld({-1.2f, 1, -0.5f});
  // The sky is (0, 0, 255), so a wall of red 150 and blue 60 should give red 75 and blue (60 +
  // 255) / 2 = 157.
  EXPECT_NEAR(half.b, (leftBefore.b + 255) / 2, 4) << half;
  EXPECT_NEAR(half.r, leftBefore.r / 2, 4) << half;
}

TEST_F(OffscreenRender, TheStretchedKindScalesTextureUByScaleU) {
  camera->gameObject()->setPosition({0, 1.5f, -3});
  MeshRenderer* wall = Box("Wall", {0, 1.5f, 0}, "materials/Wall.yaml", {3, 1.5f, 1});
  Vector3 l = camera->WorldToScreenPoint({-1.4f, 1.5f, -0.5f});
  Vector3 r = camera->WorldToScreenPoint({1.4f, 1.5f, -0.5f});
  Draw();
  // Computed after Draw() because h is not set before it. The camera is level with the wall's
  // middle, so l.y is 45 and the row is 90 - 1 - 45 + 3 = 47.
  int y = h - 1 - static_cast<int>(l.y) + 3;  // just off the cells' shared edge
  EXPECT_EQ(CheckerCells(static_cast<int>(l.x), static_cast<int>(r.x), y), 2);

  MaterialPropertyBlock stretch;
  stretch.SetFloat("_ScaleU", 3.0f);
  wall->SetPropertyBlock(stretch);
  Draw();
  // The sampled span leaves out 0.1 at both ends of the 3-wide wall. Six cells are 0.5 wide each,
  // so the outer ones are still seen.
  EXPECT_EQ(CheckerCells(static_cast<int>(l.x), static_cast<int>(r.x), y), 6);
}

TEST_F(OffscreenRender, ParticlesShowAsCameraFacingQuads) {
  GameObject* go = world.Create("Sparks", {0, 1, 0});
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->emissionRate = 0;
  // One burst particle with no steady emission and no speed stays at the emitter's centre, where
  // the pixel is read, and the long lifetime keeps it there. This also makes the expected particle
  // count exactly 1.
  ps->burstCount = 1;
  ps->speed = 0;
  ps->size = 1.0f;
  ps->lifetime = 10;
  ps->startColor = ps->endColor = Color(1, 1, 0, 1);
  ps->Play();
  Draw();
  EXPECT_TRUE(Near(AtWorld({0, 1, 0}), {255, 255, 0}, 6)) << AtWorld({0, 1, 0});
  EXPECT_EQ(world.engine().FindSystem<RenderSystem>()->stats().particles, 1);
  ps->Clear();
  Draw();
  EXPECT_FALSE(Near(AtWorld({0, 1, 0}), {255, 255, 0}, 60));
}

// Covers two separate switches: deactivating the object and hiding just its renderer. Both sample
// points are at eye height, where the sky shows once the box is gone.
TEST_F(OffscreenRender, InactiveAndHiddenRenderersAreNotDrawn) {
  MeshRenderer* a = Box("A", {-1.2f, 1, 0}, "materials/Red.yaml");
  MeshRenderer* b = Box("B", {1.2f, 1, 0}, "materials/Red.yaml");
  a->gameObject()->SetActive(false);
  b->visible = false;
  Draw();
  EXPECT_TRUE(Near(AtWorld({-1.2f, 1, -0.5f}), {0, 0, 255})) << AtWorld({-1.2f, 1, -0.5f});
  EXPECT_TRUE(Near(AtWorld({1.2f, 1, -0.5f}), {0, 0, 255})) << AtWorld({1.2f, 1, -0.5f});
}

TEST_F(OffscreenRender, WithoutAMainCameraOnlyTheBackdropIsDrawn) {
  // The Camera component stays alive and enabled; losing the tag alone must stop the scene, even
  // with a box in view.
  camera->gameObject()->setTag("Untagged");
  Box("Red", {0, 1, 0}, "materials/Red.yaml");
  Draw();
  EXPECT_FALSE(world.engine().FindSystem<RenderSystem>()->stats().drewScene);
  EXPECT_EQ(world.engine().FindSystem<RenderSystem>()->stats().drawCalls, 0);
}

TEST_F(OffscreenRender, OverlaysDrawOverTheSceneWithTheHudFont) {
  ASSERT_NE(Overlay::HudFont(), nullptr);
  int token = Overlay::Add([](ImDrawList* list) {
    list->AddRectFilled(ImVec2(0, 0), ImVec2(20, 10), IM_COL32(255, 0, 255, 255));
    list->AddText(Overlay::HudFont(), 24.0f, ImVec2(40, 40), IM_COL32(255, 255, 255, 255), "YOU WIN");
  });
  Draw();
  Overlay::Remove(token);
  EXPECT_TRUE(Near(At(5, 5), {255, 0, 255})) << "overlay origin is top-left: " << At(5, 5);
  // With the origin at the bottom, the rectangle would cover the left pixel here and not the right
  // one.
  EXPECT_TRUE(Near(At(5, kHeight - 5), At(kWidth - 5, kHeight - 5), 10));
  Draw();
  EXPECT_TRUE(Near(At(5, 5), {0, 0, 255})) << "removed: " << At(5, 5);
}

// Panels are flat colours and glyphs read the font atlas: both must show,
// blended over the scene with the target left opaque, and clip rects hold.
TEST_F(OffscreenRender, OverlayPanelsBlendGlyphsShowAndClipRectsHold) {
  int token = Overlay::Add([](ImDrawList* list) {
    list->AddRectFilled(ImVec2(0, 0), ImVec2(40, 20), IM_COL32(255, 0, 0, 128));
    list->PushClipRect(ImVec2(100, 0), ImVec2(120, 90));
    list->AddRectFilled(ImVec2(90, 0), ImVec2(130, 30), IM_COL32(255, 255, 255, 255));
    list->PopClipRect();
    list->AddText(Overlay::HudFont(), 40.0f, ImVec2(10, 40), IM_COL32(0, 255, 0, 255), "MW");
  });
  Draw();
  Overlay::Remove(token);
  // Alpha 128 of 255 leaves 127/255 of the sky: red 128, blue 127.
  EXPECT_TRUE(Near(At(10, 10), {128, 0, 127})) << "half red over the blue sky: " << At(10, 10);
  // Blending alpha with the same factors as colour would leave about 191 here.
  EXPECT_EQ(pixels[(10 * static_cast<std::size_t>(w) + 10) * 4 + 3], 255) << "the target stays opaque";
  EXPECT_TRUE(Near(At(110, 10), {255, 255, 255})) << "inside the clip rect: " << At(110, 10);
  EXPECT_TRUE(Near(At(95, 10), {0, 0, 255})) << "left of the clip rect: " << At(95, 10);
  EXPECT_TRUE(Near(At(125, 10), {0, 0, 255})) << "right of the clip rect: " << At(125, 10);
  int green = 0, partly = 0;
  for (int y = 40; y < 80; ++y) {
    for (int x = 10; x < 70; ++x) {
      Rgb c = At(x, y);
      // The limit on red keeps out the cyan fog behind the text, whose green is 238 but whose red
      // is 65.
      if (c.g > 200 && c.r < 40) ++green;
      if (c.g > 40 && c.g < 200) ++partly;
    }
  }
  EXPECT_GT(green, 100) << "the glyphs' solid strokes";
  EXPECT_GT(partly, 10) << "the glyphs' smoothed edges come from the atlas";
}

TEST_F(OffscreenRender, ScreenshotsAreTopRowFirstPngs) {
  Box("Red", {-1.5f, 1, 0}, "materials/Red.yaml");
  Draw();
  // The process id keeps test processes running side by side from overwriting each other's file.
  auto path = std::filesystem::temp_directory_path() / ("cd_render_shot_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(Window::SaveScreenshot(path.string(), &error)) << error;
  int pw = 0, ph = 0, channels = 0;
  unsigned char* png = stbi_load(path.string().c_str(), &pw, &ph, &channels, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(pw, kWidth);
  EXPECT_EQ(ph, kHeight);
  EXPECT_TRUE(Near({png[0], png[1], png[2]}, {0, 0, 255})) << "the sky is on top";
  // No frame is stepped between Draw() and the screenshot, so the file must match the buffer byte
  // for byte. Loading with 4 channels forced gives both the same layout.
  EXPECT_TRUE(std::equal(png, png + pw * ph * 4, pixels.begin()));
  stbi_image_free(png);
  std::filesystem::remove(path);

  EXPECT_FALSE(Window::SaveScreenshot("/nonexistent-dir/shot.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

// The demo scene at 1280 x 720, also written where CITYDASH_RENDER_CHECK
// says (to look at by eye).
TEST(DemoSceneRender, DrawsEveryKindOfThing) {
  test::TestWorld world;
  std::string error;
  if (!Window::OpenOffscreen(1280, 720, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
  BuildDemoScene(world.scene());
  // Several frames, so that the particle systems have had time to emit before the counters are
  // read.
  world.Step(30);
  const auto& stats = world.engine().FindSystem<RenderSystem>()->stats();
  EXPECT_TRUE(stats.drewScene);
  EXPECT_GT(stats.meshes, 20);
  EXPECT_LT(stats.drawCalls, stats.meshes) << "parts of one mesh and material share a draw call";
  EXPECT_GT(stats.transparent, 0);
  EXPECT_GT(stats.particles, 0);
  if (const char* out = std::getenv("CITYDASH_RENDER_CHECK")) {
    EXPECT_TRUE(Window::SaveScreenshot(out, &error)) << error;
  }
  Window::Close();
}

}  // namespace
}  // namespace cd
