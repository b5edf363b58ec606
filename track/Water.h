#pragma once
// A stretch of water: every runner that wades in (hero or opponent) drops to
// the wading speed, and on the way out starts its run clip again and gets the
// hero's starting speed back, whatever speed it had before.

#include "platform/core/Component.h"

class Water : public cd::Component {
  CD_COMPONENT(Water)
 public:
  /// The forward speed in the water: an absolute speed, not a factor.
  float _waterResist = 3.0f;
  /// The hero's forvardSpeed when the water starts; given back on leaving.
  float waterSpeed = 0.0f;

  void Start() override;
  void OnTriggerEnter(cd::Collider* other) override;
  void OnTriggerExit(cd::Collider* other) override;
};
