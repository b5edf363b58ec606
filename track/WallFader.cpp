#include "track/WallFader.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "runners/MoveHero.h"

CD_REGISTER_COMPONENT(WallFader)

void WallFader::Describe(cd::TypeBuilder<WallFader>& t) {
  t.Field("_wallFade", &WallFader::_wallFade)
      .Field("meshRenderers", &WallFader::meshRenderers)
      .Field("opaque", &WallFader::opaque);
}

namespace {
// 1 / 8 s from opaque to gone.
constexpr float kFadePerSecond = 8.0f;
}  // namespace

void WallFader::Start() {
  meshRenderers.clear();
  for (cd::MeshRenderer* r : gameObject()->GetComponentsInChildren<cd::MeshRenderer>()) meshRenderers.emplace_back(r);
}

void WallFader::OnTriggerEnter(cd::Collider* other) {
  cd::GameObject& entering = *other->gameObject();
  if (!entering.CompareTag("Player")) return;
  const MoveHero* runner = entering.GetComponent<MoveHero>();
  if (!runner || runner->isEnemy) return;
  if (!_wallFade) cd::ThrowMissingReference("WallFader has no _wallFade material");
  opaque = 1.0f;
  for (const auto& renderer : meshRenderers) {
    if (renderer) renderer->setSharedMaterial(_wallFade);
  }
  setEnabled(true);  // awake from here on (Update)
}

void WallFader::Update() {
  if (opaque != kUntriggered && opaque > 0.0f) opaque -= kFadePerSecond * cd::Time::deltaTime();
  // Every frame in every state: an untriggered wall writes 1 into the
  // material it was built with.
  const float shown = std::clamp(opaque, 0.0f, 1.0f);
  for (const auto& renderer : meshRenderers) {
    if (!renderer) continue;
    if (cd::Material* material = renderer->sharedMaterial().get()) material->SetFloat("_Opaque", shown);
  }
  // Until the hero comes, the next frames would write the same 1 into the
  // same materials (only faders write "_Opaque", and a triggered one writes
  // into its fading material): the fader sleeps, and its trigger wakes it.
  // A big level then costs nothing here for the walls nobody reached.
  if (opaque == kUntriggered) setEnabled(false);
}
