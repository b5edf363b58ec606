#pragma once
// A wall (or a group of wall meshes) with a trigger volume: when the hero
// runs into it, its meshes take the fading material and fade out within an
// eighth of a second through the material's "_Opaque", so the camera behind
// the hero sees through the wall it climbs.
//
// The fade is written into the shared material itself, every frame once
// triggered: walls that share one fading material show whichever value was
// written last. An untriggered wall writes its 1 once and sleeps (switched
// off) until its trigger wakes it.

#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace cd {
class Material;
class MeshRenderer;
}  // namespace cd

class WallFader : public cd::Component {
  CD_COMPONENT(WallFader)
 public:
  /// A material whose shader reads "_Opaque" (1 opaque, 0 gone).
  std::shared_ptr<cd::Material> _wallFade;
  /// The mesh renderers of this object and its descendants, found on start.
  std::vector<cd::Ref<cd::MeshRenderer>> meshRenderers;
  /// The fade level: 2 means not triggered yet; 1 on the hero's entry, then
  /// down to 0 or just below.
  float opaque = kUntriggered;

  static constexpr float kUntriggered = 2.0f;

  void Start() override;
  void OnTriggerEnter(cd::Collider* other) override;
  void Update() override;
};
