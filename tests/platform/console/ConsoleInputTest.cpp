// The console and the game's pointer: while the panel is open, a press or a
// finger on it is the console's; once closed, the game has every one again.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "platform/console/Console.h"
#include "platform/input/InputEvents.h"
#include "platform/render/Window.h"
#include "tests/support/TestWorld.h"

namespace {

class ConsoleInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!cd::Window::OpenOffscreen(800, 480, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
    cd::InputService::SetRecorder([this](long long, const cd::InputEvent& e) { seen.push_back(e.kind); });
    cd::Console::Install();
  }
  void TearDown() override {
    cd::InputService::SetRecorder({});
    cd::Window::Close();
  }

  // The pointer rests at the screen's centre for a couple of drawn frames, so
  // ImGui knows what is under it, then a finger and the mouse go down there.
  std::vector<cd::InputEventKind> PressAtTheCentre() {
    ImGui::GetIO().MousePos = ImVec2(200, 150);
    world.Step(2);
    seen.clear();
    cd::FrontendEvent finger;
    finger.type = cd::FrontendEvent::Type::FingerDown;
    finger.finger = 1;
    finger.x = 0.5f;
    finger.y = 0.5f;
    cd::FrontendEvent mouse;
    mouse.type = cd::FrontendEvent::Type::PointerDown;
    mouse.x = 200;
    mouse.y = 150;
    cd::Window::HandleEvent(finger);
    cd::Window::HandleEvent(mouse);
    world.Step();
    return seen;
  }

  cd::test::TestWorld world;
  std::vector<cd::InputEventKind> seen;
};

TEST_F(ConsoleInput, TakesPressesOnItsPanelOnlyWhileOpen) {
  cd::Console::Open(cd::ConsoleTab::Log, false);
  EXPECT_TRUE(PressAtTheCentre().empty()) << "the open console keeps them";

  cd::FrontendEvent up;
  up.type = cd::FrontendEvent::Type::PointerUp;
  cd::Window::HandleEvent(up);
  cd::Console::Close();
  std::vector<cd::InputEventKind> closed = PressAtTheCentre();
  EXPECT_EQ(closed, (std::vector<cd::InputEventKind>{cd::InputEventKind::TouchBegin, cd::InputEventKind::PointerDown}))
      << "closed, it takes nothing";
}

// The centre of the console's button for `tab`: a row of buttons along the
// top of the panel (one row in a window this wide), laid out as ImGui lays
// out a row of buttons.
ImVec2 TabCentre(cd::ConsoleTab tab) {
  const ImGuiWindow* window = ImGui::FindWindowByName("Developer console");
  if (!window) return {-1, -1};
  const ImGuiStyle& style = ImGui::GetStyle();
  float x = window->Pos.x + style.WindowPadding.x;
  const auto& names = cd::ConsoleTabNames();
  for (int i = 0;; ++i) {
    const float width = ImGui::CalcTextSize(names[i].c_str()).x + style.FramePadding.x * 2;
    if (i == static_cast<int>(tab)) {
      return {x + width * 0.5f, window->Pos.y + window->TitleBarHeight() + style.WindowPadding.y + 16};
    }
    x += width + style.ItemSpacing.x;
  }
}

// Each click on a tab shows that tab, the first change and every one after it,
// with keyboard navigation on as in a window.
TEST_F(ConsoleInput, EveryTabClickShowsThatTab) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Space] = 44;  // as a window maps the keys: keyboard navigation on
  cd::Console::Open(cd::ConsoleTab::Log, false);
  world.Step(2);
  for (cd::ConsoleTab tab :
       {cd::ConsoleTab::Inspector, cd::ConsoleTab::Performance, cd::ConsoleTab::Settings, cd::ConsoleTab::Screen,
        cd::ConsoleTab::Input, cd::ConsoleTab::System, cd::ConsoleTab::GameEvents, cd::ConsoleTab::Log,
        cd::ConsoleTab::Settings, cd::ConsoleTab::Inspector}) {
    SCOPED_TRACE("tab " + cd::ConsoleTabNames()[static_cast<int>(tab)]);
    const ImVec2 at = TabCentre(tab);
    ASSERT_GE(at.x, 0.0f) << "no tab bar drawn";
    io.MousePos = at;
    world.Step();
    io.MouseDown[0] = true;
    world.Step();
    io.MouseDown[0] = false;
    world.Step(2);
    EXPECT_EQ(cd::Console::tab(), tab);
  }
  cd::Console::Close();
}

}  // namespace
