#include "cameras/Mover.h"

#include <algorithm>

#include "cameras/Rail.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(Mover)

namespace {

// A share of 1 lands exactly on the node, not a rounding error away.
float Toward(float from, float to, float share) { return share >= 1.0f ? to : from + (to - from) * share; }

}  // namespace

void Mover::Describe(cd::TypeBuilder<Mover>& t) {
  t.Field("rail", &Mover::rail)
      .Field("speed", &Mover::speed)
      .Field("currentSeg", &Mover::currentSeg)
      .Field("_moveHero", &Mover::_moveHero);
}

void Mover::Start() {
  _moveHero = cd::Ref<MoveHero>(GetComponent<MoveHero>());
  // A start-up search: the last rail flagged for runners wins, the first rail
  // of the scene stands in when none is flagged.
  std::vector<Rail*> rails = gameObject()->scene()->FindAll<Rail>();
  rail = cd::Ref<Rail>(rails.empty() ? nullptr : rails.front());
  for (Rail* r : rails) {
    if (r->isEnemy) rail = cd::Ref<Rail>(r);
  }
}

void Mover::Update() { Play(); }

void Mover::Play() {
  if (currentSeg >= rail->count() - 1) return;  // the rail is finished

  const cd::Vector3 node = rail->NodePosition(currentSeg + 1);
  cd::Vector3 runner = gameObject()->position();
  const float k = std::min(1.0f, cd::Time::deltaTime() * speed);

  // Top and Bottom steer x and watch z; the side walls steer z and watch x.
  bool passed = false;
  switch (_moveHero->stateRotation) {
    case StateRotation::Top:
      runner.x = Toward(runner.x, node.x, k);
      passed = node.z - runner.z < 1.0f;
      break;
    case StateRotation::Right:
      runner.z = Toward(runner.z, node.z, k);
      passed = node.x - runner.x < 1.0f;
      break;
    case StateRotation::Left:
      runner.z = Toward(runner.z, node.z, k);
      passed = node.x - runner.x > 1.0f;
      break;
    case StateRotation::Bottom:
      runner.x = Toward(runner.x, node.x, k);
      passed = node.z - runner.z > 1.0f;
      break;
  }
  gameObject()->setPosition(runner);
  if (passed) currentSeg += 1;
}
