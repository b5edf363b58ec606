#include "gamestate/BlobShadow.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"

CD_REGISTER_COMPONENT(BlobShadow)

void BlobShadow::Describe(cd::TypeBuilder<BlobShadow>& t) {
  t.Field("body", &BlobShadow::body)
      .Field("radius", &BlobShadow::radius)
      .Field("size", &BlobShadow::size)
      .Field("reach", &BlobShadow::reach)
      .Field("lift", &BlobShadow::lift)
      .Field("sleeping", &BlobShadow::sleeping);
}

namespace {
// The disc's thickness: enough to stay in front of the ground it lies on.
constexpr float kThickness = 0.02f;
constexpr float kAboveGround = 0.03f;
// Half the size at this height, and never smaller than a third.
constexpr float kHalfAt = 4.0f;
}  // namespace

BlobShadow::~BlobShadow() { StopListening(); }

// A copy of a sleeping shadow lays its own once, under its own prop.
void BlobShadow::Awake() {
  if (sleeping) setEnabled(true);
}

void BlobShadow::OnEnable() { sleeping = false; }

void BlobShadow::OnDestroy() { StopListening(); }

void BlobShadow::PlacementChanged(cd::GameObject&) {
  if (sleeping) setEnabled(true);
}

void BlobShadow::Start() {
  if (!body) body = cd::Ref<cd::GameObject>(gameObject()->parent());
  disc_ = cd::Ref<cd::MeshRenderer>(GetComponent<cd::MeshRenderer>());
}

float BlobShadow::RadiusAt(float height) const {
  return radius * std::max(1.0f / 3.0f, 1.0f - 0.5f * std::max(0.0f, height) / kHalfAt);
}

void BlobShadow::LateUpdate() {
  cd::MeshRenderer* disc = disc_.get();
  cd::GameObject* caster = body.get();
  if (!disc || !caster) return;
  if (!Long()) {
    Lay(*disc, *caster);
    return;
  }
  // Woken by a move that may have left the prop where it was.
  if (!laid_ || caster->position() != laidFrom_) Lay(*disc, *caster);
  Sleep(*caster);
}

void BlobShadow::Sleep(cd::GameObject& caster) {
  // The chain is listened to anew only when it changed (a re-parent, another
  // body): a wake with the same chain adds nothing.
  std::size_t n = 0;
  bool same = true;
  for (cd::GameObject* go = &caster; go; go = go->parent(), ++n) {
    same = same && n < listened_.size() && listened_[n].get() == go;
  }
  if (!same || n != listened_.size()) {
    StopListening();
    listened_.reserve(n);
    for (cd::GameObject* go = &caster; go; go = go->parent()) {
      listened_.emplace_back(go);
      go->AddPlacementListener(this);
    }
  }
  setEnabled(false);
  sleeping = true;
}

void BlobShadow::StopListening() {
  for (const cd::Ref<cd::GameObject>& ref : listened_) {
    if (cd::GameObject* go = ref.get()) go->RemovePlacementListener(this);
  }
  listened_.clear();
}

void BlobShadow::Lay(cd::MeshRenderer& disc, cd::GameObject& caster) {
  laidFrom_ = caster.position();
  laid_ = true;
  const cd::Vector3 origin = laidFrom_ + cd::Vector3::up() * lift;
  // Trigger volumes (turns, pads, the finish line) are no ground to lie on.
  cd::RaycastHit hit;
  const bool ground =
      cd::Physics::Raycast(origin, cd::Vector3::down(), hit, reach + lift, cd::Physics::Triggers::kIgnore);
  disc.setEnabled(ground);
  if (!ground) return;
  const float r = RadiusAt(hit.distance - lift);
  gameObject()->setPosition(hit.point + hit.normal * kAboveGround);
  gameObject()->setRotation(cd::Quaternion::FromToRotation(cd::Vector3::up(), hit.normal));
  // The cylinder is 2 high and 1 across; a long prop's shadow is stretched from it.
  const float shrink = radius > 0.0f ? r / radius : 1.0f;
  const float x = Long() ? size.x * shrink : 2 * r;
  const float z = Long() ? size.y * shrink : 2 * r;
  gameObject()->setLocalScale(cd::Vector3(x, kThickness * 0.5f, z));
}
