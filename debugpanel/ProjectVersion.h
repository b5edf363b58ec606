#pragma once
// The build's version on the debug widget.

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace DebugPanel {

class ProjectVersion : public cd::Component {
  CD_COMPONENT(ProjectVersion)
 public:
  cd::Ref<cd::Text> _version;

  void Start() override;
};

}  // namespace DebugPanel
