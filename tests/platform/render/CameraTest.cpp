/*
 * Checks which camera counts as the main one, how a world point becomes screen pixels, and how
 * render settings outlive the scene that set them. Each test builds its own TestWorld, but the
 * main camera, screen size and settings are reached through static calls. The projection test
 * therefore sets the screen size before it reads any pixel.
 */
#include <gtest/gtest.h>

#include "platform/core/Lifecycle.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

Camera* MakeCamera(test::TestWorld& world, const char* name, bool active, const char* tag = "MainCamera") {
  GameObject* go = world.Create(name);
  go->setTag(tag);
  auto* c = go->AddComponent<Camera>();
  go->SetActive(active);
  return c;
}

// The colour themes switch between three camera objects by activating one.
TEST(MainCamera, IsTheFirstActiveEnabledCameraTaggedMainCamera) {
  test::TestWorld world;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera(world, "Overlay cam", true, "Untagged");
  Camera* theme1 = MakeCamera(world, "MainCamera", false);
  Camera* theme2 = MakeCamera(world, "MainCameraCol2", true);
  Camera* theme3 = MakeCamera(world, "MainCameraCol3", true);
  // The overlay camera came first but has another tag, and theme1 is inactive, so theme2 wins over
  // the later theme3.
  EXPECT_EQ(Camera::main(), theme2);
  theme2->setEnabled(false);
  EXPECT_EQ(Camera::main(), theme3);
  theme1->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), theme1);
  Destroy(theme1->gameObject());
  world.Step();
  // The step lets the destruction take effect. Since theme2 is still disabled, the choice falls to
  // theme3.
  EXPECT_EQ(Camera::main(), theme3);
  (void)untagged;
}

TEST(MainCamera, WorldToScreenPointMatchesTheView) {
  test::TestWorld world;
  Screen::SetSize(1280, 720);
  Camera* c = MakeCamera(world, "Eye", true);
  c->gameObject()->setPosition({0, 1, -5});
  c->fieldOfView = 90;
  Vector3 centre = c->WorldToScreenPoint({0, 1, 5});
  EXPECT_FLOAT_EQ(centre.x, 640);
  EXPECT_FLOAT_EQ(centre.y, 360);
  // z is the distance ahead of the camera: from -5 to 5 is 10.
  EXPECT_FLOAT_EQ(centre.z, 10);
  // At 90 degrees the top edge is as far up as the point is ahead.
  EXPECT_NEAR(c->WorldToScreenPoint({0, 11, 5}).y, 720, 1e-3f);
  // The field of view is vertical, so the half width at depth 10 is 10 * 1280 / 720, about 17.8,
  // which lands on the right edge.
  EXPECT_NEAR(c->WorldToScreenPoint({10 * 1280.0f / 720.0f, 1, 5}).x, 1280, 1e-2f);
  c->gameObject()->setEulerAngles({0, 90, 0});  // now looking down +x
  EXPECT_NEAR(c->WorldToScreenPoint({10, 1, -5}).x, 640, 1e-3f);
  EXPECT_LT(c->WorldToScreenPoint({-10, 1, -5}).z, 0) << "behind the camera";
}

TEST(RenderSettingsValues, ASceneAppliesItsOwnWhenItWakesAndSettersChangeThem) {
  test::TestWorld world;
  world.LoadYaml(
      "objects:\n"
      "  - name: Settings\n"
      "    components:\n"
      "      - type: RenderSettings\n"
      "        fogColor: \"#FDB2C3\"\n"
      "        fogStart: 5\n"
      "        fogEnd: 50\n"
      "        lightDirection: [0, 0, 0]\n");
  EXPECT_EQ(RenderSettings::FogColor(), *Color::ParseHtml("#FDB2C3"));
  EXPECT_FLOAT_EQ(RenderSettings::FogStart(), 5);
  EXPECT_FLOAT_EQ(RenderSettings::FogEnd(), 50);
  EXPECT_GT(RenderSettings::LightDirection().sqrMagnitude(), 0.99f) << "a zero light direction keeps the one in force";
  RenderSettings::SetFogColor(*Color::ParseHtml("#B860FD"));
  // The hex pairs as bytes: B8 is 184, 60 is 96 and FD is 253.
  EXPECT_EQ(RenderSettings::FogColor(), Color(184 / 255.0f, 96 / 255.0f, 253 / 255.0f));
  world.LoadYaml("objects:\n  - name: Empty\n");
  EXPECT_EQ(RenderSettings::FogColor(), Color(184 / 255.0f, 96 / 255.0f, 253 / 255.0f))
      << "a scene without settings keeps the ones in force";
}

}  // namespace
}  // namespace cd
