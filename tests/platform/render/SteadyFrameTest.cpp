#include <gtest/gtest.h>

#include "platform/render/DemoScene.h"
#include "platform/render/Window.h"
#include "tests/support/TestWorld.h"
#include "tests/support/alloc/AllocationCount.h"

namespace cd {
namespace {

TEST(SteadyFrame, DrawingTheDemoSceneAllocatesNothing) {
  test::TestWorld world;
  std::string error;
  if (!Window::OpenOffscreen(320, 180, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
  BuildDemoScene(world.scene());
  world.Step(20);  // the first frames build GL objects, textures and reserves
  // C++ allocations only: ImGui and the GL driver allocate with malloc, their own business.
  const long long before = cd::test::AllocationCount();
  for (int i = 0; i < 30; ++i) {
    world.Step();
    Window::Present();
  }
  EXPECT_EQ(cd::test::AllocationCount() - before, 0);
  Window::Close();
}

}  // namespace
}  // namespace cd
