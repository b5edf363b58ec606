#pragma once
// A soft round shadow on the ground under a body (a runner, a floating arch):
// a flat dark see-through disc, on this object, placed each frame where a ray
// straight down from the body meets the first solid surface, and shrinking as
// the body rises, so a jump's height can be judged. Without ground in reach
// the disc is hidden. The disc is this object's MeshRenderer (a flattened
// cylinder with the shadow material); the object should be top-level or a
// child of an unscaled body.

#include "platform/core/Component.h"

namespace cd {
class MeshRenderer;
}

class BlobShadow : public cd::Component {
  CD_COMPONENT(BlobShadow)
 public:
  /// What casts the shadow; empty: the parent.
  cd::Ref<cd::GameObject> body;
  /// The disc's radius with the body on the ground.
  float radius = 0.5f;
  /// How far below the body the ground may be.
  float reach = 12.0f;
  /// Where the ray starts above the body's pivot (inside its own collider).
  float lift = 0.3f;

  void Start() override;
  void LateUpdate() override;

  /// The disc's radius with the ground `height` below the body's pivot.
  float RadiusAt(float height) const;

 private:
  cd::Ref<cd::MeshRenderer> disc_;
};
