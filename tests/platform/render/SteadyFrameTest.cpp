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

void* Counted(std::size_t size) noexcept {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
}  // namespace

// g++ takes these replacements for a mismatch of new and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = Counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
