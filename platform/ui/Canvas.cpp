/*
 * Adds a canvas to the UiSystem's draw and input list while it is enabled, and takes it out again
 * on disabling.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/ui/detail/UiSystem.h"

namespace cd {

CD_REGISTER_COMPONENT(Canvas)

void Canvas::Describe(TypeBuilder<Canvas>& t) { t.Field("sortingOrder", &Canvas::sortingOrder); }

void Canvas::OnEnable() { Engine::Get().System<ui::UiSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
  // No engine or system means nothing to leave.
  if (Engine* e = Engine::Current()) {
    if (auto* s = e->FindSystem<ui::UiSystem>()) s->RemoveCanvas(*this);
  }
}

}  // namespace cd
