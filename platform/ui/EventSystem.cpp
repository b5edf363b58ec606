#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/EngineLocal.h"
#include "platform/core/detail/Lifecycle.h"
#include "platform/input/Input.h"
#include "platform/render/Overlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/detail/UiSystem.h"

namespace cd {
namespace ui {
namespace {

bool Live(const Component& c) { return c.enabled() && !c.destroyRequested(); }

template <class Handler>
bool Handles(const GameObject& go) {
  for (const auto& c : go.components()) {
    if (Live(*c) && dynamic_cast<Handler*>(c.get())) return true;
  }
  return false;
}

float Squared(float v) { return v * v; }

// Left and bottom edges count, right and top do not, so of two rectangles that meet at x = 100
// only the right one takes that point.
bool Inside(const Rect& r, Vector2 p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// The object itself or the nearest parent that handles the event.
template <class Handler>
GameObject* HandlerOf(GameObject* hit) {
  for (GameObject* go = hit; go; go = go->parent()) {
    if (Handles<Handler>(*go)) return go;
  }
  return nullptr;
}

// One of the three drag interfaces is enough; the target is sent all three events, and Send()
// passes over those it does not handle.
GameObject* DragHandlerOf(GameObject* hit) {
  for (GameObject* go = hit; go; go = go->parent()) {
    if (Handles<IBeginDragHandler>(*go) || Handles<IDragHandler>(*go) || Handles<IEndDragHandler>(*go)) return go;
  }
  return nullptr;
}

template <class Handler, class Call>
void Send(GameObject* go, const char* name, Call call) {
  if (!go || !go->activeInHierarchy()) return;
  // Index loop: a handler may add components.
  for (std::size_t i = 0; i < go->components().size(); ++i) {
    // Looked up by index and tested again on each round, since an earlier handler may have
    // disabled this component or made the list reallocate.
    Component* c = go->components()[i].get();
    if (!Live(*c)) continue;
    if (auto* h = dynamic_cast<Handler*>(c)) SafeCall(*c, name, [&] { call(*h); });
  }
}

// Appends the active subtrees of go's children in draw order; `area` is go's
// rectangle. Most objects of a HUD are leaves (labels, captions): they are
// laid out without a call of their own.
void LayOutChildren(const GameObject& go, const Rect& area, std::vector<Element>& out) {
  for (GameObject* child : go.children()) {
    if (!child->activeInHierarchy()) continue;
    // An object without a rectangle of its own passes its parent's on.
    const RectTransform* rt = child->GetComponent<RectTransform>();
    const Rect childArea = rt ? rt->ComputeRect(area) : area;
    out.push_back({child, childArea});
    if (!child->children().empty()) LayOutChildren(*child, childArea, out);
  }
}

}  // namespace

UiSystem::UiSystem() {
  overlay_ = Overlay::Add([this](ImDrawList* list) { Draw(list); });
  // A HUD has a few dozen component classes: the first sight of each then
  // does not grow the list mid-race.
  classFacts_.reserve(64);
}

// The callback captured this, so it must not outlive the system.
UiSystem::~UiSystem() { Overlay::Remove(overlay_); }

void UiSystem::AddCanvas(Canvas& canvas) {
  for (const Ref<Canvas>& c : canvases_) {
    if (c.get() == &canvas) return;
  }
  canvases_.push_back(Ref<Canvas>(&canvas));
  // Room in the layout list for every canvas tree, active or not, so that a
  // panel shown mid-race does not grow it (canvases start with the scene).
  std::size_t objects = 0;
  for (const Ref<Canvas>& c : canvases_) {
    if (c) c->gameObject()->ForEachInSubtree([&](GameObject*) { ++objects; }, /*includeInactive=*/true);
  }
  elements_.reserve(objects);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return c.get() == &canvas || !c; });
}

const std::vector<Element>& UiSystem::Layout() {
  elements_.clear();
  // An insertion sort: stable (equal orders keep their enabling order), and
  // free of the scratch buffer std::stable_sort takes every frame.
  auto orderOf = [](const Ref<Canvas>& c) {
    const Canvas* canvas = c.get();
    return canvas ? canvas->sortingOrder : 0;
  };
  for (std::size_t i = 1; i < canvases_.size(); ++i) {
    for (std::size_t j = i; j > 0 && orderOf(canvases_[j]) < orderOf(canvases_[j - 1]); --j) {
      std::swap(canvases_[j], canvases_[j - 1]);
    }
  }
  Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  for (const Ref<Canvas>& ref : canvases_) {
    Canvas* canvas = ref.get();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    GameObject* root = canvas->gameObject();
    // A canvas inside another canvas is laid out as part of the outer one.
    if (root->parent() && root->parent()->GetComponentInParent<Canvas>()) continue;
    elements_.push_back({root, screen});
    LayOutChildren(*root, screen, elements_);
  }
  return elements_;
}

GameObject* UiSystem::Raycast(Vector2 p) {
  const std::vector<Element>& elements = Layout();
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    // The rectangle first: it is a few comparisons, the look at the
    // components below is not, and a drag asks every frame.
    if (!Inside(it->area, p)) continue;
    if (TakesPointer(*it->object)) return it->object;
  }
  return nullptr;
}

bool UiSystem::TakesPointer(const GameObject& go) {
  bool takes = false;
  bool imageSeen = false;
  bool textSeen = false;
  for (const auto& owned : go.components()) {
    const Component& c = *owned;
    if (c.destroyRequested()) continue;
    const std::uint8_t facts = FactsOf(c);
    // A canvas is the screen-wide layer, not a control: it hears the pointer
    // only through what it holds (a floating widget's own canvas carries its
    // drag handler, and must not take every tap on the screen).
    if (facts & kIsCanvas) return false;
    // The object's first Image and first Text decide, as GetComponent finds
    // them, whatever later ones say.
    if ((facts & kIsImage) && !imageSeen) {
      imageSeen = true;
      takes = takes || (c.enabled() && static_cast<const Image&>(c).raycastTarget);
    }
    if ((facts & kIsText) && !textSeen) {
      textSeen = true;
      takes = takes || (c.enabled() && static_cast<const Text&>(c).raycastTarget);
    }
    if (facts & kHandlesPointer) takes = takes || c.enabled();
  }
  return takes;
}

std::uint8_t UiSystem::FactsOf(const Component& c) {
  const std::type_info* type = &typeid(c);
  for (const ClassFacts& known : classFacts_) {
    if (known.type == type) return known.facts;
  }
  // The first component of its class: what the casts say of it they say of
  // every object of the class. (A class whose type_info comes twice, from two
  // shared objects, is learnt twice, alike.)
  std::uint8_t facts = 0;
  if (typeid(c) == typeid(Canvas)) facts |= kIsCanvas;
  if (typeid(c) == typeid(Image)) facts |= kIsImage;
  if (typeid(c) == typeid(Text)) facts |= kIsText;
  if (dynamic_cast<const Button*>(&c)) facts |= kIsButton;
  if (dynamic_cast<const Toggle*>(&c)) facts |= kIsToggle;
  if (dynamic_cast<const IPointerDownHandler*>(&c) || dynamic_cast<const IPointerUpHandler*>(&c) ||
      dynamic_cast<const IPointerClickHandler*>(&c) || dynamic_cast<const IBeginDragHandler*>(&c) ||
      dynamic_cast<const IDragHandler*>(&c) || dynamic_cast<const IEndDragHandler*>(&c)) {
    facts |= kHandlesPointer;
  }
  classFacts_.push_back({type, facts});
  return facts;
}

void UiSystem::PollInput() {
  const Vector2 position = Input::PointerPosition();
  const bool down = Input::PointerDown();
  const bool up = Input::PointerUp();
  const bool held = Input::PointerHeld();
  const int pointer = Input::PointerId();
  const bool moved = position != lastPosition_;
  if (!down && !up && !moved && !pressing_) return;  // nothing new: overUI_ stands

  GameObject* hit = canvases_.empty() ? nullptr : Raycast(position);
  overUI_ = hit != nullptr;
  PointerEventData ev{position, position - lastPosition_, pressPosition_, dragging_};
  if (down) {
    // A new press (another pointer's) ends one still held, with no click.
    if (pressing_) {
      eligibleForClick_ = false;
      Release(hit, ev);
    }
    ev.delta = Vector2::zero();
    Press(hit, ev);
    pressPointer_ = pointer;
    ev.pressPosition = pressPosition_;
  } else if (pressing_ && pointer != pressPointer_) {
    // Another pointer became the primary one (a finger went down over a held
    // mouse, or lifted): its release is not the end of this press, so the
    // press ends here, with no click.
    eligibleForClick_ = false;
    Release(hit, ev);
  } else if (pressing_ && held) {
    Move(ev);
  }
  // A pointer that is no longer held ends the press even without a release
  // seen (a cancelled touch), so that a drag always hears its end.
  if (pressing_ && (up || !held)) {
    ev.dragging = dragging_;
    Release(hit, ev);
  }
  lastPosition_ = position;
}

void UiSystem::Press(GameObject* hit, const PointerEventData& event) {
  PointerEventData ev = event;
  ev.pressPosition = ev.position;
  pressing_ = true;
  dragging_ = false;
  eligibleForClick_ = true;
  pressPosition_ = ev.position;
  GameObject* downTarget = HandlerOf<IPointerDownHandler>(hit);
  GameObject* clickTarget = HandlerOf<IPointerClickHandler>(hit);
  // With no pointer-down handler the click target stands in as pressed, so Move() can tell a drag
  // of another object and call off the click.
  pressed_ = Ref<GameObject>(downTarget ? downTarget : clickTarget);
  clickTarget_ = Ref<GameObject>(clickTarget);
  dragTarget_ = Ref<GameObject>(DragHandlerOf(hit));
  Send<IPointerDownHandler>(downTarget, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(ev); });
}

void UiSystem::Move(const PointerEventData& event) {
  PointerEventData ev = event;
  GameObject* drag = dragTarget_.get();
  // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 = 100
  // and begins the drag.
  if (!dragging_ && drag && (ev.position - pressPosition_).sqrMagnitude() >= Squared(EventSystem::dragThreshold())) {
    dragging_ = true;
    ev.dragging = true;
    Send<IBeginDragHandler>(drag, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(ev); });
    // Dragging something else than what was pressed lets go of the press.
    if (pressed_.get() != drag) {
      Send<IPointerUpHandler>(pressed_.get(), "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(ev); });
      pressed_.reset();
      eligibleForClick_ = false;
    }
  }
  // Runs in the same call as the begin, so the first drag event carries this frame's movement.
  if (dragging_ && ev.delta != Vector2::zero()) {
    Send<IDragHandler>(dragTarget_.get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(ev); });
  }
}

void UiSystem::Release(GameObject* hit, const PointerEventData& ev) {
  GameObject* clickTarget = clickTarget_.get();
  Send<IPointerUpHandler>(pressed_.get(), "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(ev); });
  // Compares the click handlers, not the objects hit: a press on a button's label and a release on
  // its face still click. A drag of the pressed object itself leaves the click allowed.
  if (eligibleForClick_ && clickTarget && HandlerOf<IPointerClickHandler>(hit) == clickTarget) {
    Send<IPointerClickHandler>(clickTarget, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(ev); });
  }
  if (dragging_) Send<IEndDragHandler>(dragTarget_.get(), "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(ev); });
  pressing_ = false;
  dragging_ = false;
  eligibleForClick_ = false;
  pressed_.reset();
  clickTarget_.reset();
  dragTarget_.reset();
}

}  // namespace ui

namespace EventSystem {
namespace {

struct DragThreshold {
  float pixels = 10.0f;
};

ui::UiSystem* Current() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<ui::UiSystem>() : nullptr;
}

}  // namespace

bool IsPointerOverUI() {
  ui::UiSystem* s = Current();
  return s && s->pointerOverUI();
}

GameObject* Raycast(Vector2 screenPoint) {
  ui::UiSystem* s = Current();
  return s ? s->Raycast(screenPoint) : nullptr;
}

float dragThreshold() { return EngineLocal<DragThreshold>().pixels; }

// Negative values become 0, at which a drag begins on the next held poll even without movement.
void setDragThreshold(float pixels) { EngineLocal<DragThreshold>().pixels = std::max(0.0f, pixels); }

}  // namespace EventSystem
}  // namespace cd
