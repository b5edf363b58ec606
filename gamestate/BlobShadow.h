#pragma once
// A soft round shadow on the ground under a body (a runner, a floating arch):
// a flat dark see-through disc, on this object, placed each frame where a ray
// straight down from the body meets the first solid surface, and shrinking as
// the body rises, so a jump's height can be judged. Without ground in reach
// the disc is hidden. The disc is this object's MeshRenderer (a flattened
// cylinder with the shadow material); the object should be top-level or a
// child of an unscaled body.
//
// A long prop's shadow (below) sleeps once laid (disabled, so the frame does
// not call it) until its prop or an ancestor of the prop changes its own
// placement: a big level has hundreds of ropes, and none moves in a race.
// It listens to the prop it had when it last ran; a sleeping shadow given
// another body in code follows it once something enables it again, and a
// script that turns a shadow off after it woke keeps it off.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace cd {
class MeshRenderer;
}

class BlobShadow : public cd::Component, public cd::PlacementListener {
  CD_COMPONENT(BlobShadow)
 public:
  ~BlobShadow() override;

  /// What casts the shadow; empty: the parent.
  cd::Ref<cd::GameObject> body;
  /// The disc's radius with the body on the ground.
  float radius = 0.5f;
  /// A long prop's shadow instead (a rope across the road): its extent along
  /// world x and z with the body on the ground; (0, 0) for the round one.
  /// Such a prop stands still, so its shadow is laid again only when the prop
  /// has moved: a runner passing under it is not ground, and a level of many
  /// ropes casts no ray a frame for them.
  cd::Vector2 size;
  /// How far below the body the ground may be.
  float reach = 12.0f;
  /// Where the ray starts above the body's pivot (inside its own collider).
  float lift = 0.3f;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void PlacementChanged(cd::GameObject& moved) override;

  /// The disc's radius with the ground `height` below the body's pivot.
  float RadiusAt(float height) const;

 private:
  bool Long() const { return size.x > 0.0f && size.y > 0.0f; }
  void Lay(cd::MeshRenderer& disc, cd::GameObject& caster);
  /// Disabled until the caster or an ancestor of it moves.
  void Sleep(cd::GameObject& caster);
  void StopListening();

  cd::Ref<cd::MeshRenderer> disc_;
  // Where a long prop's body stood when its shadow was last laid.
  bool laid_ = false;
  cd::Vector3 laidFrom_;
  std::vector<cd::Ref<cd::GameObject>> listened_;  // a long shadow's caster and its ancestors
  bool sleeping = false;                           // disabled by itself, not by a script (copied with it)
};
