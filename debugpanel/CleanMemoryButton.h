#pragma once
// Frees the assets nothing uses any more, then the allocator's cached memory.

#include "platform/core/Component.h"

namespace DebugPanel {

class CleanMemoryButton : public cd::Component {
  CD_COMPONENT(CleanMemoryButton)
 public:
  /// Each press starts its own run, even while an earlier one is under way.
  void CleanMemory();

 private:
  cd::Routine GCCollect();
};

}  // namespace DebugPanel
