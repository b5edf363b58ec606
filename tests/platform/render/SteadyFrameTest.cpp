#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/render/DemoScene.h"
#include "platform/render/Window.h"
#include "tests/support/TestWorld.h"

// Counts C++ allocations while a test asks for it. (ImGui and the GL driver
// allocate with malloc: their own business.)
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace cd {
namespace {

TEST(SteadyFrame, DrawingTheDemoSceneAllocatesNothing) {
  test::TestWorld world;
  std::string error;
  if (!Window::OpenOffscreen(320, 180, &error)) GTEST_SKIP() << "EGL cannot start on this machine: " << error;
  BuildDemoScene(world.scene());
  world.Step(20);  // the first frames build GL objects, textures and reserves
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 30; ++i) {
    world.Step();
    Window::Present();
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  Window::Close();
}

}  // namespace
}  // namespace cd
