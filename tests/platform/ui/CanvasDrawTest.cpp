/*
 * Draws canvases into ImGui's foreground draw list and checks the outcome by counting vertices of
 * one exact packed colour, at four vertices to a quad or glyph. SetUp opens an ImGui frame and
 * hands its font to the overlay, and TearDown undoes both. In between, a test builds boxes with
 * the fixture, resets the list, runs Overlay::DrawAll and reads VtxBuffer. The list is shared by
 * the whole ImGui frame, so a count is only meaningful for the pass that follows a reset.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <vector>

#include "platform/core/Lifecycle.h"
#include "platform/render/Overlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

// An ImGui frame of the screen's size with ImGui's own font as the HUD font.
class CanvasDrawTest : public cd::test::UiFixture {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // tests run in parallel: none writes imgui.ini for another to read half-written
    io.DisplaySize = {1280, 720};
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Fetching the pixels builds the atlas, which adds ImGui's default font when no font was
    // added, so Fonts[0] exists below. The pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    cd::Overlay::SetHudFont(io.Fonts->Fonts[0]);
  }
  void TearDown() override {
    // The font belongs to the context's atlas, so the overlay has to let go of it before
    // DestroyContext frees it.
    cd::Overlay::SetHudFont(nullptr);
    ImGui::EndFrame();
    ImGui::DestroyContext();
  }

  void DrawAll() {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // The reset drops the vertices of earlier passes and also empties the clip stack, so a
    // full-screen clip rectangle is pushed again before anything is drawn.
    list->_ResetForNewFrame();
    list->PushClipRectFullScreen();
    cd::Overlay::DrawAll(list);
  }

  static ImU32 Packed(cd::Color c) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}); }

  // The match is exact and includes alpha: a face faded to half alpha does not count as the opaque
  // colour.
  static int CountColour(const ImDrawList& list, ImU32 colour) {
    int n = 0;
    for (const ImDrawVert& v : list.VtxBuffer) n += v.col == colour ? 1 : 0;
    return n;
  }
};

TEST_F(CanvasDrawTest, PanelsAndMarkedUpLabelsReachTheDrawList) {
  // Centred at (200, 100) with size 200 x 100, the panel spans y 50 to 150 from the bottom. ImGui
  // counts y downwards, so that becomes 720 - 150 = 570 to 720 - 50 = 670.
  cd::GameObject* panel = Box(canvas, "Panel", {200, 100}, {200, 100});
  panel->GetComponent<cd::Image>()->color = {1, 0, 0, 1};
  auto* label = Box(panel, "Label", {100, 50}, {200, 100}, false)->AddComponent<cd::Text>();
  label->color = {0, 1, 0, 1};
  label->setText("<color=#FFFFFF>12</color>MB");
  // An Image is white by default, so drawing this box would raise the white count below from 8 to
  // 12.
  Box(canvas, "Hidden", {600, 300}, {50, 50})->SetActive(false);

  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->_ResetForNewFrame();
  list->PushClipRectFullScreen();
  cd::Overlay::DrawAll(list);

  // The panel: one quad from (100, 570) to (300, 670) in top-left pixels.
  ASSERT_EQ(CountColour(*list, Packed({1, 0, 0, 1})), 4);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const ImDrawVert& v : list->VtxBuffer) {
    if (v.col != Packed({1, 0, 0, 1})) continue;
    minX = std::min(minX, v.pos.x), maxX = std::max(maxX, v.pos.x);
    minY = std::min(minY, v.pos.y), maxY = std::max(maxY, v.pos.y);
  }
  EXPECT_FLOAT_EQ(minX, 100);
  EXPECT_FLOAT_EQ(maxX, 300);
  EXPECT_FLOAT_EQ(minY, 570);
  EXPECT_FLOAT_EQ(maxY, 670);
  // Two glyphs in white, two in the label's green; nothing for the hidden box.
  EXPECT_EQ(CountColour(*list, Packed(cd::Color::white())), 8);
  EXPECT_EQ(CountColour(*list, Packed({0, 1, 0, 1})), 8);
}

// A pressed button's face and label darken, a control that cannot be used
// fades; the first button on the object decides before any toggle.
TEST_F(CanvasDrawTest, ControlsTintTheirFaceAndLabel) {
  struct Case {
    const char* what;
    std::function<void(cd::GameObject&)> make;
    cd::Color face;
  };
  const std::vector<Case> cases = {
      {"a plain panel", [](cd::GameObject&) {}, {1, 1, 1, 1}},
      {"a button", [](cd::GameObject& go) { go.AddComponent<cd::Button>(); }, {1, 1, 1, 1}},
      {"a pressed button",
       [this](cd::GameObject& go) {
         go.AddComponent<cd::Button>();
         // The button has to be on the object before this, because Press steps the world and the
         // press is handed out in that step.
         Press({100, 100});
       },
       {0.75f, 0.75f, 0.75f, 1}},
      {"a button that cannot be used",
       [](cd::GameObject& go) { go.AddComponent<cd::Button>()->interactable = false; },
       {1, 1, 1, 0.5f}},
      {"a toggle that cannot be used",
       [](cd::GameObject& go) { go.AddComponent<cd::Toggle>()->interactable = false; },
       {1, 1, 1, 0.5f}},
      {"a button before a toggle that cannot be used",
       [](cd::GameObject& go) {
         go.AddComponent<cd::Button>();
         go.AddComponent<cd::Toggle>()->interactable = false;
       },
       {1, 1, 1, 1}},
      {"a destroyed button before a toggle that cannot be used",
       [](cd::GameObject& go) {
         // No world step comes between Destroy and DrawAll, so the destroyed button has to be
         // passed over at once, leaving the toggle to decide.
         cd::Destroy(go.AddComponent<cd::Button>());
         go.AddComponent<cd::Toggle>()->interactable = false;
       },
       {1, 1, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    cd::GameObject* control = Box(canvas, c.what, {100, 100}, {100, 100});
    auto* label = control->AddComponent<cd::Text>();
    label->setText("OK");
    c.make(*control);
    DrawAll();
    const ImDrawList& list = *ImGui::GetForegroundDrawList();
    EXPECT_EQ(CountColour(list, Packed(c.face)), 4 + 8) << c.what << ": the face and the label's two glyphs";
    // The pressed case still holds the pointer here, so it is let go before the next case. The box
    // goes too, since one left in the same place would add its vertices to the next count.
    Release({100, 100});
    cd::Destroy(control);
    world.Step();
  }
}

}  // namespace
