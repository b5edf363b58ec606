#pragma once
// The animator of an object: trigger and bool parameters driving the states of
// an animator controller asset. Set triggers and bools go to the trace.

#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"

namespace cd {

class AnimatorController;

class Animator : public Component {
  CD_COMPONENT(Animator)
 public:
  ~Animator() override;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  /// The state the animator is in ("" without a controller).
  const std::string& currentState() const;

  AssetRef<AnimatorController> controller;
  float speed = 1.0f;

  struct Internal;

 private:
  std::unique_ptr<Internal> internal_;
};

}  // namespace cd
