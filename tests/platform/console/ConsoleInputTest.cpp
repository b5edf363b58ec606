// The console and the game's pointer: while the panel is open, a press or a
// finger on it is the console's; once closed, the game has every one again.

#include <gtest/gtest.h>
#include <imgui.h>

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
    if (!cd::Window::OpenOffscreen(400, 300, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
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

}  // namespace
