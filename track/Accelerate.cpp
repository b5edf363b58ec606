#include "track/Accelerate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gamestate/GameAssets.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Text.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(Accelerate)

void Accelerate::Describe(cd::TypeBuilder<Accelerate>& t) {
  t.Field("timeLeft", &Accelerate::timeLeft)
      .Field("accelerateSpeed", &Accelerate::accelerateSpeed)
      .Field("_lastSpeed", &Accelerate::_lastSpeed)
      .Field("_startTimer", &Accelerate::_startTimer);
}

namespace {
constexpr float kTurboSeconds = 1.0f;
// The count shown again after a turbo, whatever it had reached.
constexpr float kCountAfterTurbo = 1.0f;
}  // namespace

long long Accelerate::TurboCount(float secondsLeft) {
  // Far beyond any count a pad can reach; keeps the conversion defined.
  return std::llround(std::clamp(static_cast<double>(secondsLeft), -1e9, 1e9));
}

std::string Accelerate::TurboText(float secondsLeft) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "TURBO %lld", TurboCount(secondsLeft));
  return buf;
}

MoveHero& Accelerate::HeroRunner() const { return cd::RequireComponent<MoveHero>(*GameAssets::Instance->Player()); }

cd::Text& Accelerate::Label() const {
  if (!label_) cd::ThrowMissingReference("no text label under the registry's TurboMenu");
  return *label_;
}

void Accelerate::Start() {
  _lastSpeed = HeroRunner().forvardSpeed;
  cd::GameObject& menu = *GameAssets::Instance->TurboMenu();
  label_ = cd::Ref<cd::Text>(menu.GetComponentInChildren<cd::Text>(/*includeInactive=*/true));
}

void Accelerate::Update() {
  if (!_startTimer) return;
  timeLeft -= cd::Time::deltaTime();
  // Written whether the label is on or not: several used pads share it, and
  // the last one called in a frame decides what it reads.
  cd::Text& label = Label();
  const double shown = static_cast<double>(TurboCount(timeLeft));
  if (shownCount_.IsShowing(label, shown)) return;
  shownCount_.Show(label, shown, TurboText(timeLeft));
}

void Accelerate::OnTriggerEnter(cd::Collider* other) {
  cd::Log::Debug("Accelerate");
  accelerateSpeed = _lastSpeed;
  const float base = accelerateSpeed;
  MoveHero* runner = other->gameObject()->GetComponent<MoveHero>();
  if (!runner) return;
  // Any frame time of a millisecond or more gives three times the base; a
  // frozen frame (time scale 0) leaves the base.
  runner->forvardSpeed = cd::Mathf::Lerp(base, base + 2.0f * base, cd::Time::deltaTime() * 1000.0f);
  StartRoutine(WaitForEndAccelerte());
}

cd::Routine Accelerate::WaitForEndAccelerte() {
  Label().setEnabled(true);
  _startTimer = true;
  co_await cd::WaitForSeconds(kTurboSeconds);
  HeroRunner().forvardSpeed = accelerateSpeed;
  Label().setEnabled(false);
  timeLeft = kCountAfterTurbo;
  cd::Log::Debug("End of Accelerating");
  // Formatted in place: the joined string would be one allocation of a race frame.
  char line[64];
  std::snprintf(line, sizeof line, "Finished Coroutine at timestamp : %s", cd::FormatGeneral(cd::Time::time()).c_str());
  cd::Log::Debug(line);
}
