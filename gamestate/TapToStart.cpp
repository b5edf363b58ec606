/*
 * Follows the first touch and, when it ends, instantiates one of two markers at this object's own
 * position. The start position is stored on one update and compared on a later one, so it has to
 * live in a field.
 */
#include "gamestate/TapToStart.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"

CD_REGISTER_COMPONENT(TapToStart)

void TapToStart::Describe(cd::TypeBuilder<TapToStart>& t) {
  t.Field("tap", &TapToStart::tap)
      .Field("swipe", &TapToStart::swipe)
      .Field("beginTouchPosition", &TapToStart::beginTouchPosition)
      .Field("endTouchPosition", &TapToStart::endTouchPosition);
}

void TapToStart::Update() {
  if (cd::Input::touchCount() == 0) return;
  touch = cd::Input::GetTouch(0);
  if (touch.phase == cd::TouchPhase::Began) beginTouchPosition = touch.position;
  if (touch.phase != cd::TouchPhase::Ended) return;
  endTouchPosition = touch.position;
  // Compares squared lengths: 1e-10 stands for a distance of 0.00001, so practically any movement
  // counts as a swipe.
  bool stayed = (endTouchPosition - beginTouchPosition).sqrMagnitude() < 1e-10f;
  const cd::GameObject& marker = stayed ? *tap : *swipe;
  cd::Instantiate(marker, gameObject()->position(), cd::Quaternion::identity());
}
