/*
 * Polls two keys each frame and scales the step by the frame time, so the speed does not depend on
 * the frame rate.
 */
#include "jumping/TestMove.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

CD_REGISTER_COMPONENT(TestMove)

void TestMove::Describe(cd::TypeBuilder<TestMove>&) {}

namespace {
constexpr float kSlideSpeed = 5.0f;
}

void TestMove::Update() {
  float step = kSlideSpeed * cd::Time::deltaTime();
  // With both keys held, the two equal and opposite steps cancel out.
  if (cd::Input::GetKey(cd::Key::A)) gameObject()->Translate(cd::Vector3::left() * step, cd::Space::Self);
  if (cd::Input::GetKey(cd::Key::D)) gameObject()->Translate(cd::Vector3::right() * step, cd::Space::Self);
}
