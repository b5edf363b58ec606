/*
 * Checks the layout arithmetic of UI rectangles and what a point on the screen hits. A table of
 * anchor settings runs through ComputeRect against one fixed parent, without a canvas. The
 * safe-area tests turn a rectangle in pixels into anchors between 0 and 1. The canvas tests then
 * combine both in a real tree and raycast into it. Screen's size and safe area are shared by all
 * tests in the process, so a test that depends on them has to set them first.
 */
#include <gtest/gtest.h>

#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

using cd::Rect;
using cd::Vector2;

// The size is the anchors' span times the parent's size, plus sizeDelta. The pivot point is offset
// from the anchors by anchoredPosition, and the corner lies pivot times size before it. For
// TopRightCorner, the anchor at (500, 250) moves by -10 to (490, 240), and taking off the full 50
// x 30 gives (440, 210).
struct LayoutCase {
  const char* name;
  Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
  Rect expected;  // in a parent at (100, 50) of 400 x 200
};

class AnchorLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnchorLayoutTest, PlacesTheRectangleInItsParent) {
  const LayoutCase& c = GetParam();
  cd::test::TestWorld world;
  auto* rt = world.Create("R")->AddComponent<cd::RectTransform>();
  rt->anchorMin = c.anchorMin;
  rt->anchorMax = c.anchorMax;
  rt->anchoredPosition = c.anchoredPosition;
  rt->sizeDelta = c.sizeDelta;
  rt->pivot = c.pivot;
  // The parent's rectangle is passed in, so the object needs neither a parent nor a canvas.
  Rect r = rt->ComputeRect({100, 50, 400, 200});
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.width, c.expected.width);
  EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

// For StretchedWithMargins the width is 400 - 20 = 380 and the height 200 - 10 = 190, centred on
// (300, 150), which puts the corner at (110, 55). The name of each row becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AnchorLayoutTest,
    ::testing::Values(
        LayoutCase{
            "CentredFixedSize", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {0.5f, 0.5f}, {250, 130, 100, 40}},
        LayoutCase{"Stretched", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50, 400, 200}},
        LayoutCase{"StretchedWithMargins", {0, 0}, {1, 1}, {0, 0}, {-20, -10}, {0.5f, 0.5f}, {110, 55, 380, 190}},
        LayoutCase{"TopRightCorner", {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {1, 1}, {440, 210, 50, 30}},
        LayoutCase{"BottomLeftPivot", {0, 0}, {0, 0}, {20, 30}, {60, 60}, {0, 0}, {120, 80, 60, 60}},
        LayoutCase{"StretchedAcrossTheTop", {0, 1}, {1, 1}, {0, 0}, {0, 40}, {0.5f, 1}, {100, 210, 400, 40}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SafeAreaAnchors, TheWholeScreenGivesTheWholeRange) {
  cd::AnchorRange a = cd::SafeAreaAnchors({0, 0, 1280, 720}, 1280, 720);
  EXPECT_EQ(a.min, Vector2(0, 0));
  EXPECT_EQ(a.max, Vector2(1, 1));

  cd::Screen::SetSize(1280, 720);
  cd::Screen::SetSafeArea({});  // no notch: the whole screen
  EXPECT_EQ(cd::SafeAreaAnchors(), (cd::AnchorRange{{0, 0}, {1, 1}}));
}

TEST(SafeAreaAnchors, ANotchMovesTheAnchorsIn) {
  // The left edge gives 64 / 1280 = 0.05 and the right edge (64 + 1152) / 1280 = 0.95.
  cd::AnchorRange a = cd::SafeAreaAnchors({64, 0, 1152, 690}, 1280, 720);
  EXPECT_FLOAT_EQ(a.min.x, 0.05f);
  EXPECT_FLOAT_EQ(a.min.y, 0.0f);
  EXPECT_FLOAT_EQ(a.max.x, 0.95f);
  EXPECT_FLOAT_EQ(a.max.y, 690.0f / 720.0f);
  // A screen without a size gives the default range, where a plain division would be by zero.
  EXPECT_EQ(cd::SafeAreaAnchors({0, 0, 10, 10}, 0, 0), cd::AnchorRange{});
}

TEST(SafeAreaAnchors, ASafeAreaInPointsGrowsWithAHighDensityWindow) {
  // A phone's page: 390 x 844 points, a 47-point notch on top and a 34-point
  // bar at the bottom; the window then opens at twice as many pixels.
  cd::Screen::SetSize(390, 844);
  cd::Screen::SetSafeArea({0, 34, 390, 844 - 47 - 34});
  cd::Screen::SetSize(780, 1688);
  // Resizing alone leaves the insets in points, so they are doubled here: 34 becomes 68 at the
  // bottom and 47 becomes 94 at the top.
  cd::Screen::ScaleSafeArea(2);
  EXPECT_EQ(cd::Screen::safeArea(), (cd::Rect{0, 68, 780, 1688 - 94 - 68}));
  // Width and height change places, so the insets turn along: the 94 from the top goes to the left
  // and the 68 from the bottom to the right, leaving 1688 - 94 - 68 = 1526 across.
  cd::Screen::SetSize(1688, 780);  // turned: the notch goes to the left
  EXPECT_EQ(cd::Screen::safeArea(), (cd::Rect{94, 0, 1688 - 94 - 68, 780}));
  cd::Screen::SetSafeArea({});
}

class CanvasTreeTest : public cd::test::UiFixture {};

TEST_F(CanvasTreeTest, ASafeAreaRectangleCoversTheSafeAreaAndItsChildrenFollow) {
  cd::Screen::SetSafeArea({64, 0, 1152, 720});
  cd::GameObject* safe = Box(canvas, "SafeArea", {0, 0}, {0, 0}, false);
  auto* rt = safe->GetComponent<cd::RectTransform>();
  // Replaces the corner anchors Box set. With position and size both zero, the rectangle is
  // exactly the span of the anchors: 0.05 to 0.95 of 1280, which is 64 to 1216.
  rt->SetAnchors(cd::SafeAreaAnchors());
  rt->pivot = {0.5f, 0.5f};
  EXPECT_EQ(rt->rect(), (Rect{64, 0, 1152, 720}));

  // Its centre is 25 pixels in from the parent's corner at x = 64, hence 89 on the screen.
  cd::GameObject* corner = Box(safe, "Corner", {25, 25}, {50, 50});
  EXPECT_EQ(corner->GetComponent<cd::RectTransform>()->rect(), (Rect{64, 0, 50, 50}));
  EXPECT_EQ(corner->GetComponent<cd::RectTransform>()->screenPosition(), Vector2(89, 25));
  // The given point is where the centre goes, so the corner ends up half the size before it, at
  // (475, 275).
  corner->GetComponent<cd::RectTransform>()->setScreenPosition({500, 300});
  EXPECT_EQ(corner->GetComponent<cd::RectTransform>()->rect(), (Rect{475, 275, 50, 50}));
}

TEST_F(CanvasTreeTest, TheTopmostRectangleThatTakesThePointerIsHit) {
  cd::GameObject* back = Box(canvas, "Back", {200, 200}, {200, 200});
  cd::GameObject* front = Box(canvas, "Front", {250, 250}, {100, 100});
  // Covers exactly the same area as Front and lies above it, so a hit on Front shows that the
  // glass was passed over.
  cd::GameObject* glass = Box(canvas, "Glass", {250, 250}, {100, 100});
  glass->GetComponent<cd::Image>()->raycastTarget = false;
  cd::GameObject* label = Box(front, "Label", {50, 50}, {100, 100}, false);
  label->AddComponent<cd::Text>()->setText("lets the pointer through");
  world.Step();

  EXPECT_EQ(cd::EventSystem::Raycast({260, 260}), front);  // later sibling on top; glass and label let it through
  EXPECT_EQ(cd::EventSystem::Raycast({110, 110}), back);
  EXPECT_EQ(cd::EventSystem::Raycast({400, 400}), nullptr);
  EXPECT_EQ(cd::EventSystem::Raycast({300, 300}), nullptr);  // the right and top edges lie outside

  front->SetActive(false);
  EXPECT_EQ(cd::EventSystem::Raycast({260, 260}), back);
  canvas->SetActive(false);
  EXPECT_EQ(cd::EventSystem::Raycast({260, 260}), nullptr);
}

TEST_F(CanvasTreeTest, ALaterSortingOrderDrawsOnTop) {
  cd::GameObject* other = world.Create("Other");
  // This canvas is created after the fixture's own, so only its lower order can put it underneath.
  other->AddComponent<cd::Canvas>()->sortingOrder = -1;
  Box(other, "Below", {100, 100}, {100, 100});
  cd::GameObject* above = Box(canvas, "Above", {100, 100}, {100, 100});
  world.Step();
  EXPECT_EQ(cd::EventSystem::Raycast({100, 100}), above);
}

TEST_F(CanvasTreeTest, ReportsWhetherThePointerIsOverUI) {
  Box(canvas, "Button", {100, 100}, {100, 100});
  MoveTo({100, 100});
  EXPECT_TRUE(cd::EventSystem::IsPointerOverUI());
  // The answer follows a press as well as a move: this point lies outside the box, which ends at
  // 150.
  Press({600, 400});
  EXPECT_FALSE(cd::EventSystem::IsPointerOverUI());
  Release({600, 400});
}

}  // namespace
