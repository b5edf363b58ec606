// An on-screen input button holds its named button while pressed, lets go on
// release or when switched off, and does nothing for an unknown name.

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/ui/InputButton.h"
#include "tests/platform/ui/UiFixture.h"

namespace cd::test {
namespace {

class InputButtonTest : public UiFixture {
 protected:
  // Puts an 80x80 button around (100, 100), the point where the tests press. The name is set after
  // the component has been added.
  InputButton* AddJump(const char* name = "Jump") {
    GameObject* go = Box(canvas, "JumpButton", {100, 100}, {80, 80});
    auto* b = go->AddComponent<InputButton>();
    b->buttonName = name;
    return b;
  }
};

TEST_F(InputButtonTest, HoldsItsButtonFromTheFrameAfterThePressUntilTheFrameAfterTheRelease) {
  AddJump();
  Press({100, 100});
  EXPECT_FALSE(Input::GetButton("Jump")) << "the press reaches the input state a frame later";
  world.Step();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  // No pointer event arrives in these five frames; the button stays held until a release.
  world.Step(5);
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_TRUE(Input::GetKey(Key::Space)) << "the button's key reads as held too";
  Release({100, 100});
  world.Step();
  EXPECT_FALSE(Input::GetButton("Jump"));
}

// No release event is sent here. Deactivating the object has to end the hold, or Jump would stay
// down with nothing left on screen to let it go.
TEST_F(InputButtonTest, SwitchedOffWhileHeldItLetsGo) {
  InputButton* b = AddJump();
  Press({100, 100});
  world.Step();
  ASSERT_TRUE(Input::GetButton("Jump"));
  b->gameObject()->SetActive(false);
  world.Step();
  EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(InputButtonTest, AnUnknownButtonNameIsReportedAndPressesNothing) {
  AddJump("Jmup");
  Press({100, 100});
  // Two frames give a press time to reach the input state, which takes one frame after the press,
  // so Space staying up means that nothing was pressed.
  world.Step(2);
  EXPECT_FALSE(Input::GetKey(Key::Space));
  EXPECT_TRUE(world.LogContains("input button 'Jmup' is not defined"));
}

}  // namespace
}  // namespace cd::test
