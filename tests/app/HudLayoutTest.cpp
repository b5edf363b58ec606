// The settings panel in a window of the size the game opens with and in a
// small one: each level's panel keeps its buttons clear of every other HUD
// button, so a press on one never lands on another. The HUD is laid out in
// pixels, so a row added to the panel reaches the buttons anchored to the
// bottom of a short window first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamestate/GameAssets.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

namespace {

bool Inside(const cd::GameObject* go, const cd::GameObject* ancestor) {
  for (; go; go = go->parent()) {
    if (go == ancestor) return true;
  }
  return false;
}

bool Overlap(const cd::Rect& a, const cd::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Describe(const cd::GameObject* go, const cd::Rect& r) {
  return go->name() + " at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) +
         " x " + std::to_string(r.height);
}

TEST(HudLayout, NoSettingsPanelButtonOverlapsAnotherButtonInABigOrASmallWindow) {
  auto world = std::make_unique<cd::test::TestWorld>("Empty", cd::test::TestWorld::AssetsDir());
  world->engine().scenes().LoadBuildList();
  world->engine().scenes().LoadNow("Boot");
  for (int i = 0; i < 120 && !GameAssets::Instance; ++i) world->Step();
  ASSERT_TRUE(GameAssets::Instance) << "the first level did not load";

  struct Size {
    int width, height;
  };
  for (const char* level : {"SimpleSceneGD", "2", "3", "4", "5"}) {
    world->engine().scenes().LoadNow(level);
    for (Size size : {Size{1280, 720}, Size{800, 480}}) {
      SCOPED_TRACE(std::string("level scene ") + level + " at " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      cd::Screen::SetSize(size.width, size.height);
      world->Step(2);
      cd::Scene& scene = world->scene();
      const cd::GameObject* panel = scene.FindActiveByName("Settings");
      ASSERT_NE(panel, nullptr);
      ASSERT_NE(scene.FindActiveByName("GhostSwitch"), nullptr);
      std::vector<cd::Button*> buttons = scene.FindAll<cd::Button>();
      for (const cd::Button* mine : buttons) {
        if (!Inside(mine->gameObject(), panel)) continue;
        const cd::Rect a = mine->gameObject()->GetComponent<cd::RectTransform>()->rect();
        for (const cd::Button* other : buttons) {
          if (Inside(other->gameObject(), panel)) continue;
          const cd::Rect b = other->gameObject()->GetComponent<cd::RectTransform>()->rect();
          // The tap-to-play surface covers the whole screen on purpose.
          if (b.width >= size.width && b.height >= size.height) continue;
          EXPECT_FALSE(Overlap(a, b)) << Describe(mine->gameObject(), a) << " overlaps "
                                      << Describe(other->gameObject(), b);
        }
      }
    }
  }
  cd::Screen::SetSize(1280, 720);
}

}  // namespace
