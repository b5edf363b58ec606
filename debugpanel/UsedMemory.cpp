/*
 * Each frame turns the allocator's sampled byte count into whole mebibytes and rewrites the label
 * when that figure is not the one already showing.
 */
#include "debugpanel/UsedMemory.h"

#include <cstdio>
#include <string_view>

#include "platform/core/ComponentType.h"
#include "platform/core/SystemInfo.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(UsedMemory, DebugPanel_UsedMemory, "UsedMemory")

void UsedMemory::Describe(cd::TypeBuilder<UsedMemory>& t) {
  t.Field("_currentUsedMemory", &UsedMemory::_currentUsedMemory);
}

void UsedMemory::Update() { Show(cd::SystemInfo::AllocatedBytesSampled()); }

void UsedMemory::Show(std::uint64_t allocatedBytes) {
  // Both divisions round down: 1,572,864 bytes are 1536 KiB and read as 1MB.
  const std::uint64_t kib = allocatedBytes / 1024;
  if (kib < 1024) return;
  const std::uint64_t mib = kib / 1024;
  cd::Text& label = *_currentUsedMemory;
  if (shown_.IsShowing(label, static_cast<double>(mib))) return;
  // Formatted in place so the readout costs no allocation.
  char text[64];
  // At most 20 digits join 25 fixed characters, so 64 bytes always suffice and n is the text's
  // exact length.
  int n = std::snprintf(text, sizeof text, "<color=#FFFFFF>%llu</color>MB", static_cast<unsigned long long>(mib));
  shown_.Show(label, static_cast<double>(mib), std::string_view(text, static_cast<std::size_t>(n)));
}

}  // namespace DebugPanel
