#pragma once
// Stretches a mesh along its local z to follow a helper object and hands the
// same stretch to its shader as "_ScaleU", so a stretched road or wall keeps
// the scale of its texture. Per-renderer parameters: meshes that share one
// material each keep their own stretch without copies of the material.
//
// There is no scene editor to run it while a level is laid out, so it also
// follows the helper when the scene wakes: the stretch is in place before the
// first physics step.

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace cd {
class MeshRenderer;
}

class ScaleUV : public cd::Component {
  CD_COMPONENT(ScaleUV)
 public:
  /// Its local position's z is the length to follow.
  cd::Ref<cd::GameObject> _helper;

  void Awake() override;
  void Update() override;

 private:
  void FollowHelper();

  cd::Ref<cd::MeshRenderer> rend;
  cd::MaterialPropertyBlock props;
  float zOld = 0.0f;  // the helper's z applied last
};
