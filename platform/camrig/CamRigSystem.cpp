/*
 * Keeps the list of registered rigs, picks the one to show and steps them. Entries hold Ref
 * handles, which are tested for null before the rig is used. The order number in an entry settles
 * ties in priority, and the last advanced frame number limits stepping to once a frame.
 */
#include "platform/camrig/CamRigSystem.h"

#include <algorithm>

#include "platform/camrig/CameraRig.h"

namespace cd {

void CamRigSystem::Register(CameraRig& rig) {
  // Removing the old entry first keeps a rig from being listed twice and gives it a newer order,
  // so it wins ties.
  Unregister(rig);
  rigs_.push_back({Ref<CameraRig>(&rig), nextOrder_++});
}

void CamRigSystem::Unregister(CameraRig& rig) {
  ObjectId id = rig.id();
  std::erase_if(rigs_, [id](const Entry& e) { return e.rig.id() == id; });
}

CameraRig* CamRigSystem::Best() const {
  CameraRig* best = nullptr;
  std::uint64_t bestOrder = 0;
  for (const Entry& e : rigs_) {
    CameraRig* rig = e.rig.get();
    if (!rig || !rig->isActiveAndEnabled()) continue;
    if (!best || rig->priority > best->priority || (rig->priority == best->priority && e.order > bestOrder)) {
      best = rig;
      bestOrder = e.order;
    }
  }
  return best;
}

void CamRigSystem::AdvanceRigs(float dt) {
  long long frame = Engine::Get().time().frameCount;
  // The first caller's dt is the one that counts for the frame.
  if (frame == advancedFrame_) return;
  advancedFrame_ = frame;
  // Index loop: a rig's advance never registers rigs, but stay safe if it does.
  for (std::size_t i = 0; i < rigs_.size(); ++i) {
    CameraRig* rig = rigs_[i].rig.get();
    if (rig && rig->isActiveAndEnabled()) rig->Advance(dt);
  }
}

void CamRigSystem::SnapAll() {
  for (const Entry& e : rigs_) {
    if (CameraRig* rig = e.rig.get()) rig->Snap();
  }
}

}  // namespace cd
