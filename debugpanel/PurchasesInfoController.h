#pragma once
// A notice on the debug widget that the build sells nothing.

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace DebugPanel {

class PurchasesInfoController : public cd::Component {
  CD_COMPONENT(PurchasesInfoController)
 public:
  static constexpr const char* kNotice = "In-app purchases are not part of this build.";

  cd::Ref<cd::Text> Text;
  int FontSize = 14;

  void OnEnable() override;
};

}  // namespace DebugPanel
