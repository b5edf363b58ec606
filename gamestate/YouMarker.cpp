/*
 * Start finds the label and its rectangle, and LateUpdate decides each frame whether the marker
 * shows and where. The clock starts in the first frame without an active tap overlay and is set
 * just once, so an overlay that returns shows the marker again without restarting the time.
 */
#include "gamestate/YouMarker.h"

#include "gamestate/GameAssets.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

CD_REGISTER_COMPONENT(YouMarker)

void YouMarker::Describe(cd::TypeBuilder<YouMarker>& t) {
  t.Field("target", &YouMarker::target).Field("height", &YouMarker::height).Field("seconds", &YouMarker::seconds);
}

void YouMarker::Start() {
  rect_ = cd::Ref<cd::RectTransform>(GetComponent<cd::RectTransform>());
  label_ = cd::Ref<cd::Text>(gameObject()->GetComponentInChildren<cd::Text>(true));
}

void YouMarker::LateUpdate() {
  cd::Text* label = label_.get();
  cd::RectTransform* rect = rect_.get();
  cd::GameObject* runner = target.get();
  if (!label || !rect || !runner) return;
  const GameAssets* registry = GameAssets::Instance.get();
  const cd::GameObject* tap = registry ? registry->TapToPlay().get() : nullptr;
  const bool waiting = tap && tap->activeInHierarchy();
  if (!waiting && startedAt_ < 0) startedAt_ = cd::Time::timeAsDouble();
  // Waiting is tested first because startedAt_ is still negative then. With seconds at 2.5 and a
  // start at 10, the marker shows until 12.5.
  bool shown = waiting || cd::Time::timeAsDouble() - startedAt_ < seconds;
  const cd::Camera* camera = shown ? cd::Camera::main() : nullptr;
  cd::Vector3 at;
  if (camera) at = camera->WorldToScreenPoint(runner->position() + cd::Vector3::up() * height);
  // A point behind the camera also projects to screen coordinates, so depth must be tested before
  // the position is used.
  shown = shown && camera && at.z > 0;
  if (label->enabled() != shown) label->setEnabled(shown);
  if (shown) rect->setScreenPosition({at.x, at.y});
}
