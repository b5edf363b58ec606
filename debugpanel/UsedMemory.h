#pragma once
// The memory the game holds through the allocator, in whole mebibytes.

#include "platform/core/Component.h"
#include "platform/ui/ShownNumber.h"
#include "platform/ui/Text.h"

namespace DebugPanel {

class UsedMemory : public cd::Component {
  CD_COMPONENT(UsedMemory)
 public:
  cd::Ref<cd::Text> _currentUsedMemory;

  void Update() override;
  /// Writes the readout for this many allocated bytes; below 1 MiB the
  /// label keeps what it shows.
  void Show(std::uint64_t allocatedBytes);

 private:
  cd::ShownNumber shown_;
};

}  // namespace DebugPanel
