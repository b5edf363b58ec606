// The HUD in windows of many sizes: the settings panel keeps its buttons clear
// of every other HUD button, so a press on one never lands on another, and
// the HUD's blocks stay apart and on the screen. The HUD is laid out for
// 1280x720 and scaled by the window's short side (HudScale).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "debugpanel/DeveloperMode.h"
#include "gamestate/GameAssets.h"
#include "gamestate/YouMarker.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/GameBoot.h"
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
  ASSERT_NO_FATAL_FAILURE(cd::test::BootToTheFirstLevel(*world));

  struct Size {
    int width, height;
  };
  DeveloperMode::Set(true);  // every button out
  for (const char* level : {"SimpleSceneGD", "2", "3", "4", "5"}) {
    world->engine().scenes().LoadNow(level);
    world->Step();
    world->scene().FindActiveByName("SettingsButton")->GetComponent<cd::Button>()->Click();
    for (Size size : {Size{1280, 720}, Size{800, 480}, Size{720, 1280}, Size{390, 844}}) {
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

// Every block of the HUD with every control out (developer mode, the settings
// panel open): the level title, the settings button and panel with the
// developer settings under it, the sound panel, the left column of developer
// readouts and the debug panel's toggles, and the debug widget. Each stays
// inside the window and clear of every other, in every level scene, in
// landscape and portrait windows from a small phone's to the game's own.
void ExpectHudBlocksApartAndInside(std::initializer_list<WindowSize> sizes) {
  auto world = std::make_unique<cd::test::TestWorld>("Empty", cd::test::TestWorld::AssetsDir());
  ASSERT_NO_FATAL_FAILURE(cd::test::BootToTheFirstLevel(*world));
  DeveloperMode::Set(true);

  struct Element {
    std::string name, under;
  };
  const std::vector<Element> blocks = {
      {"LevelLabel", ""},  {"TurboMenu", ""},  {"SettingsButton", ""},       {"Settings", ""},
      {"DevSettings", ""}, {"Sound", ""},      {"JumpXButton", ""},          {"TurboButton", ""},
      {"LevelButton", ""}, {"DebugPanel", ""}, {"Panel", "DebugWidgetBase"},
  };
  for (const char* level : {"SimpleSceneGD", "2", "3", "4", "5"}) {
    world->engine().scenes().LoadNow(level);
    world->Step();
    world->scene().FindActiveByName("SettingsButton")->GetComponent<cd::Button>()->Click();
    for (WindowSize size : sizes) {
      SCOPED_TRACE(std::string("level scene ") + level + " at " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      cd::Screen::SetSize(size.width, size.height);
      world->Step(2);
      const cd::Scene& scene = world->scene();
      std::vector<const cd::RectTransform*> found;
      for (const Element& e : blocks) {
        const cd::RectTransform* rt = Named(scene, e.name, e.under);
        ASSERT_TRUE(rt && rt->gameObject()->activeInHierarchy()) << e.name << " is missing or hidden";
        found.push_back(rt);
        const cd::Rect r = rt->rect();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= size.width && r.y + r.height <= size.height)
            << Describe(rt->gameObject(), r) << " leaves the window";
      }
      for (std::size_t i = 0; i < found.size(); ++i) {
        for (std::size_t j = i + 1; j < found.size(); ++j) {
          EXPECT_FALSE(Overlap(found[i]->rect(), found[j]->rect()))
              << Describe(found[i]->gameObject(), found[i]->rect()) << " overlaps "
              << Describe(found[j]->gameObject(), found[j]->rect());
        }
      }
    }
  }
  cd::Screen::SetSize(1280, 720);
}

TEST(HudLayout, TheHudsBlocksStayApartAndInsideLandscapeWindows) {
  ExpectHudBlocksApartAndInside({{1280, 720}, {1024, 600}, {800, 600}, {800, 480}});
}

TEST(HudLayout, TheHudsBlocksStayApartAndInsidePortraitWindows) {
  ExpectHudBlocksApartAndInside({{720, 1280}, {390, 844}});
}

// WCAG's relative luminance and contrast ratio.
float Luminance(const cd::Color& c) {
  auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float Contrast(const cd::Color& a, const cd::Color& b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
cd::Color Over(const cd::Color& top, const cd::Color& below) {
  const float k = top.a;
  return {top.r * k + below.r * (1 - k), top.g * k + below.g * (1 - k), top.b * k + below.b * (1 - k), 1};
}

// Every label of every level's HUD reads at 4.5:1 or better whatever the
// scene behind it (taken at its worst: white or black): either its own dark
// rim does it, or the nearest backing under it (an image on it or on a
// parent) does over both.
TEST(HudLayout, EveryLabelReadsAtFourAndAHalfToOneOnAnyBackground) {
  auto world = std::make_unique<cd::test::TestWorld>("Empty", cd::test::TestWorld::AssetsDir());
  world->engine().scenes().LoadBuildList();
  for (const char* level : {"SimpleSceneGD", "2", "3", "4", "5"}) {
    world->engine().scenes().LoadNow(level);
    for (const cd::Text* text : world->scene().FindAll<cd::Text>(true)) {
      if (text->color.a <= 0.0f) continue;  // an invisible store of a number
      const cd::GameObject* go = text->gameObject();
      SCOPED_TRACE(std::string("level scene ") + level + ", label " + go->name() + " '" + text->text() + "'");
      const cd::Color colour(text->color.r, text->color.g, text->color.b, 1);
      float worst = 0;
      if (text->outline.a > 0) {
        worst = std::min(Contrast(colour, Over(text->outline, cd::Color::white())),
                         Contrast(colour, Over(text->outline, cd::Color(0, 0, 0, 1))));
      }
      if (worst < 4.5f) {
        for (const cd::GameObject* at = go; at; at = at->parent()) {
          const cd::Image* backing = at->GetComponent<cd::Image>();
          if (!backing || backing->color.a <= 0) continue;
          worst = std::max(worst, std::min(Contrast(colour, Over(backing->color, cd::Color::white())),
                                           Contrast(colour, Over(backing->color, cd::Color(0, 0, 0, 1)))));
          break;
        }
      }
      EXPECT_GE(worst, 4.5f);
    }
  }
}

// "YOU" stands over the hero's head from the first frame of the level,
// through the wait for the tap and the race's first seconds, then goes.
TEST(HudMarker, YouStandsOverTheHeroUntilTheRaceIsAFewSecondsOld) {
  auto world = std::make_unique<cd::test::TestWorld>("Empty", cd::test::TestWorld::AssetsDir());
  ASSERT_NO_FATAL_FAILURE(cd::test::BootToTheFirstLevel(*world));
  world->Step(3);
  const cd::RectTransform* marker = Named(world->scene(), "YouMarker", "");
  ASSERT_NE(marker, nullptr);
  const cd::Text* label = marker->gameObject()->GetComponent<cd::Text>();
  EXPECT_TRUE(label->enabled()) << "shown while the level waits for its tap";
  const float height = marker->gameObject()->GetComponent<YouMarker>()->height;
  const cd::Vector3 head =
      cd::Camera::main()->WorldToScreenPoint(GameAssets::Instance->Player()->position() + cd::Vector3::up() * height);
  EXPECT_NEAR(marker->screenPosition().x, head.x, 1.0f);
  EXPECT_NEAR(marker->screenPosition().y, head.y, 1.0f);
  EXPECT_GT(marker->rect().y, head.y - 1.0f) << "above the head, not on it";

  world->scene().FindActiveByName("TapToPlay")->GetComponent<cd::Button>()->Click();
  world->StepSeconds(2.0f);
  EXPECT_TRUE(label->enabled()) << "still there two seconds into the race";
  world->StepSeconds(1.0f);
  EXPECT_FALSE(label->enabled());
}

}  // namespace
