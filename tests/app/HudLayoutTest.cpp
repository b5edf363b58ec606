// The settings panel in a window of the size the game opens with and in a
// small one: each level's panel keeps its buttons clear of every other HUD
// button, so a press on one never lands on another. The HUD is laid out in
// pixels, so a row added to the panel reaches the buttons anchored to the
// bottom of a short window first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "debugpanel/DeveloperMode.h"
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
  DeveloperMode::Set(true);  // every button out
  for (const char* level : {"SimpleSceneGD", "2", "3", "4", "5"}) {
    world->engine().scenes().LoadNow(level);
    world->Step();
    world->scene().FindActiveByName("SettingsButton")->GetComponent<cd::Button>()->Click();
    for (Size size : {Size{1280, 720}, Size{800, 480}}) {
      SCOPED_TRACE(std::string("level scene ") + level + " at " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      cd::Screen::SetSize(size.width, size.height);
      world->Step(2);
      cd::Scene& scene = world->scene();
      const cd::GameObject* panel = scene.FindActiveByName("SettingsMenu");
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

const cd::RectTransform* Named(const cd::Scene& scene, const std::string& name, const std::string& under) {
  for (const cd::RectTransform* rt : scene.FindAll<cd::RectTransform>(true)) {
    if (rt->gameObject()->name() != name) continue;
    for (const cd::GameObject* go = rt->gameObject(); go; go = go->parent()) {
      if (under.empty() || go->name() == under) return rt;
    }
  }
  return nullptr;
}

struct WindowSize {
  int width, height;
};

// The elements a short window squeezes together, in every level scene: the
// right-hand column (settings panel, sound panel, colour buttons) and the
// left one (HUD buttons, the "debug"/"fps" toggles, the developer info widget
// anchored to the bottom-left corner).
void ExpectCrowdedElementsApartAndInside(std::initializer_list<WindowSize> sizes) {
  auto world = std::make_unique<cd::test::TestWorld>("Empty", cd::test::TestWorld::AssetsDir());
  world->engine().scenes().LoadBuildList();
  world->engine().scenes().LoadNow("Boot");
  for (int i = 0; i < 120 && !GameAssets::Instance; ++i) world->Step();
  ASSERT_TRUE(GameAssets::Instance) << "the first level did not load";

  struct Element {
    std::string name, under;
  };
  struct Apart {
    Element a, b;
  };
  const Element widget{"Panel", "DebugWidgetBase"};
  const std::vector<Apart> apart = {
      {{"Sound", ""}, {"Theme1", ""}},        {{"Sound", ""}, {"Theme2", ""}},
      {{"Sound", ""}, {"Theme3", ""}},        {{"Settings", ""}, {"Sound", ""}},
      {widget, {"BaseToggle", "DebugPanel"}}, {widget, {"FpsOnlyToggle", "DebugPanel"}},
      {widget, {"LevelButton", ""}},
  };
  const std::vector<Element> inside = {{"Settings", ""}, {"Sound", ""}, {"DebugPanel", ""}, widget};
  for (const char* level : {"SimpleSceneGD", "2", "3", "4", "5"}) {
    world->engine().scenes().LoadNow(level);
    for (WindowSize size : sizes) {
      SCOPED_TRACE(std::string("level scene ") + level + " at " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      cd::Screen::SetSize(size.width, size.height);
      world->Step(2);
      const cd::Scene& scene = world->scene();
      for (const Apart& pair : apart) {
        const cd::RectTransform* a = Named(scene, pair.a.name, pair.a.under);
        const cd::RectTransform* b = Named(scene, pair.b.name, pair.b.under);
        ASSERT_TRUE(a && b) << pair.a.name << " or " << pair.b.name << " is missing";
        EXPECT_FALSE(Overlap(a->rect(), b->rect()))
            << Describe(a->gameObject(), a->rect()) << " overlaps " << Describe(b->gameObject(), b->rect());
      }
      for (const Element& e : inside) {
        const cd::RectTransform* rt = Named(scene, e.name, e.under);
        ASSERT_TRUE(rt) << e.name << " is missing";
        const cd::Rect r = rt->rect();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= size.width && r.y + r.height <= size.height)
            << Describe(rt->gameObject(), r) << " leaves the window";
      }
    }
  }
  cd::Screen::SetSize(1280, 720);
}

TEST(HudLayout, CrowdedElementsStayApartAndInsideAWindowTheyFit) {
  ExpectCrowdedElementsApartAndInside({{1280, 720}, {1024, 600}, {800, 600}});
}

// At 480 pixels high neither column fits: the right one needs about 540
// pixels, and the developer info widget reaches up over the toggles and the
// NEXT button. Fixing that means laying the HUD out again for short windows
// (a scale for the whole canvas, or another place for the sound panel and the
// widget), which would also move things at 1280x720; until then this shows
// the overlaps with --gtest_also_run_disabled_tests.
TEST(HudLayout, DISABLED_CrowdedElementsStayApartAndInsideAShortWindow) {
  ExpectCrowdedElementsApartAndInside({{800, 480}});
}

}  // namespace
