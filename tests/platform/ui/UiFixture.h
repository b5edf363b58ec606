#pragma once
// A canvas on a 1280x720 screen, rectangles built in code, and the primary
// pointer driven frame by frame.

#include <gtest/gtest.h>

#include "platform/input/InputEvents.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

namespace cd::test {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    Screen::SetSize(1280, 720);
    Screen::SetSafeArea({});
    canvas = world.Create("Canvas");
    canvas->AddComponent<Canvas>();
  }
  ~UiFixture() override {
    Screen::SetSize(1280, 720);
    Screen::SetSafeArea({});
  }

  /// A rectangle of `size` whose centre sits at `center` (pixels from the
  /// parent's bottom-left corner), with an Image unless told otherwise.
  GameObject* Box(GameObject* parent, std::string name, Vector2 center, Vector2 size, bool image = true) {
    GameObject* go = world.Create(std::move(name));
    go->SetParent(parent, false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = center;
    rt->sizeDelta = size;
    if (image) go->AddComponent<Image>();
    return go;
  }

  void Pointer(InputEventKind kind, Vector2 at) {
    InputEvent e;
    e.kind = kind;
    e.position = at;
    InputService::Push(e);
    world.Step();
  }
  void Press(Vector2 at) { Pointer(InputEventKind::PointerDown, at); }
  void MoveTo(Vector2 at) { Pointer(InputEventKind::PointerMove, at); }
  void Release(Vector2 at) { Pointer(InputEventKind::PointerUp, at); }
  void Tap(Vector2 at) {
    Press(at);
    Release(at);
  }

  TestWorld world;
  GameObject* canvas = nullptr;
};

}  // namespace cd::test
