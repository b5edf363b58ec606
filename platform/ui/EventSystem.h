#pragma once
// Pointer events for UI objects. Each frame, right after input is read, the
// primary pointer (platform/input/Input.h) is tested against the active UI
// rectangles of every canvas, topmost (last drawn) first. The object hit is
// the topmost one that shows a pointer-taking Image or Text or that carries a
// handler below; each event then goes to the nearest object, from the one hit
// up through its parents, with a component that handles that event, and to
// every such component on that object.
//
// On press: pointer down (the pressed object), and the click and drag
// handlers are chosen. Once the pointer has moved dragThreshold() pixels from
// where it was pressed: begin drag, then drag in every frame the pointer
// moves. If the drag object is not the pressed one, the pressed one gets its
// pointer up at once and no click follows. On release: pointer up, then click
// when released over the click object that was pressed, then end drag.

#include "platform/core/GameObject.h"
#include "platform/math/Vector2.h"

namespace cd {

struct PointerEventData {
  Vector2 position;       // pixels, origin bottom-left
  Vector2 delta;          // movement since the previous frame
  Vector2 pressPosition;  // where the pointer went down
  bool dragging = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& event) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& event) = 0;
};

namespace EventSystem {

/// The pointer is over a UI object that takes it (as of this frame's input),
/// so game code may ignore a tap that lands on a button.
bool IsPointerOverUI();
/// The topmost UI object at a screen point, or nullptr.
GameObject* Raycast(Vector2 screenPoint);
/// Pixels the pointer must move from its press before a drag begins.
float dragThreshold();
void setDragThreshold(float pixels);

}  // namespace EventSystem
}  // namespace cd
