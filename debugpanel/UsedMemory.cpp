/*
 * Refreshes a memory label every frame from the allocator's byte count, with the conversion kept
 * apart in Show.
 */
#include "debugpanel/UsedMemory.h"

#include <string>

#include "platform/core/ComponentType.h"
#include "platform/core/SystemInfo.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(UsedMemory, DebugPanel_UsedMemory, "UsedMemory")

void UsedMemory::Describe(cd::TypeBuilder<UsedMemory>& t) {
  t.Field("_currentUsedMemory", &UsedMemory::_currentUsedMemory);
}

void UsedMemory::Update() { Show(cd::SystemInfo::AllocatedBytes()); }

void UsedMemory::Show(std::uint64_t allocatedBytes) {
  // Both divisions round down: 5,767,168 bytes are 5632 KiB, shown as 5.
  const std::uint64_t kib = allocatedBytes / 1024;
  if (kib < 1024) return;
  _currentUsedMemory->setText("<color=#FFFFFF>" + std::to_string(kib / 1024) + "</color>MB");
}

}  // namespace DebugPanel
