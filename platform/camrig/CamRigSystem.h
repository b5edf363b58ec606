#pragma once
// The registry of enabled camera rigs. Rigs add themselves when enabled and
// leave when disabled, so the brain never searches the scene.

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cd {

class CameraRig;

class CamRigSystem : public EngineSystem {
 public:
  void Register(CameraRig& rig);
  void Unregister(CameraRig& rig);

  /// The enabled rig with the highest priority (the latest enabled among
  /// equals), or nullptr.
  CameraRig* Best() const;
  /// Advances every enabled rig once per frame; further calls within the same
  /// frame do nothing (several brains may ask).
  void AdvanceRigs(float dt);
  /// Makes every rig land on its goal at its next advance.
  void SnapAll();
  std::size_t count() const { return rigs_.size(); }

 private:
  struct Entry {
    Ref<CameraRig> rig;
    std::uint64_t order = 0;
  };
  std::vector<Entry> rigs_;
  std::uint64_t nextOrder_ = 1;
  long long advancedFrame_ = -1;
};

}  // namespace cd
