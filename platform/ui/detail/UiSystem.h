#pragma once
// Internal to the UI: the engine service that keeps the canvases, lays out
// their trees, sends pointer events and draws through the overlay.

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"

struct ImDrawList;

namespace cd {
class Canvas;
class RectTransform;
}  // namespace cd

namespace cd::ui {

/// One object of a canvas tree as laid out this frame, in draw order.
struct Element {
  GameObject* object;
  Rect area;  // screen pixels
};

class UiSystem final : public EngineSystem {
 public:
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// After the input service has read this frame's input.
  int order() const override { return 200; }
  void PollInput() override;

  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

  /// Lays out every active canvas tree; valid until the next call.
  const std::vector<Element>& Layout();
  /// The topmost object at p that takes the pointer, from a fresh layout.
  GameObject* Raycast(Vector2 p);

  bool pointerOverUI() const { return overUI_; }

  /// Draws the laid-out canvases (CanvasDraw.cpp).
  void Draw(ImDrawList* list);

  /// What the hit test and the draw need to know of a component is a fact of
  /// its class: learnt from the first component of each class met, so that
  /// neither makes a cast or compares type names frame after frame.
  enum ClassFact : std::uint8_t {
    kIsCanvas = 1,
    kIsImage = 2,
    kIsText = 4,
    kHandlesPointer = 8,  // implements any of the pointer handler interfaces
    kIsButton = 16,       // a Button or a class made from it
    kIsToggle = 32,       // the same for Toggle
  };
  /// The ClassFact bits of c's class.
  std::uint8_t FactsOf(const Component& c);

 private:
  void Press(GameObject* hit, const PointerEventData& ev);
  void Move(const PointerEventData& ev);
  void Release(GameObject* hit, const PointerEventData& ev);
  /// Whether the pointer stops at this object: it shows an Image or Text that
  /// takes it, or carries a handler, and is no canvas.
  bool TakesPointer(const GameObject& go);

  struct ClassFacts {
    const std::type_info* type;
    std::uint8_t facts;
  };

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Element> elements_;
  std::vector<ClassFacts> classFacts_;
  int overlay_ = 0;

  bool pressing_ = false;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  int pressPointer_ = -1;  // Input::PointerId() of the press
  Ref<GameObject> pressed_;
  Ref<GameObject> clickTarget_;
  Ref<GameObject> dragTarget_;
  Vector2 pressPosition_;
  Vector2 lastPosition_;
  bool overUI_ = false;
};

}  // namespace cd::ui
