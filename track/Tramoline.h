#pragma once
// A trampoline's own show: its "Play" animation when a runner arrives, and one
// of its three effect objects picked by how many pad jumps the hero has
// chained. The bounce itself is the hero's jump logic (jumping/Jumping).

#include <vector>

#include "platform/core/Component.h"

namespace cd {
class Animator;
}

class Tramoline : public cd::Component {
  CD_COMPONENT(Tramoline)
 public:
  /// Set by the hero's jump logic when it bounces off this trampoline.
  bool IsActive() const { return _isActive; }
  void setIsActive(bool active) { _isActive = active; }

  cd::Ref<cd::Animator> anim;
  /// The three effect objects: [0] for the first and second jump of a chain,
  /// [2] from the third on; [1] is only ever switched off.
  std::vector<cd::Ref<cd::GameObject>> _fx;

  void OnTriggerEnter(cd::Collider* other) override;
  void OnCollisionEnter(const cd::Collision& collision) override;

 private:
  bool _isActive = false;

  void ShowEffect(int entry);
};
