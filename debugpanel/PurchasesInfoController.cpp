/*
 * Writes the fixed notice and its font size into one label.
 */
#include "debugpanel/PurchasesInfoController.h"

#include "platform/core/ComponentType.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(PurchasesInfoController, DebugPanel_PurchasesInfoController, "PurchasesInfoController")

void PurchasesInfoController::Describe(cd::TypeBuilder<PurchasesInfoController>& t) {
  t.Field("Text", &PurchasesInfoController::Text).Field("FontSize", &PurchasesInfoController::FontSize);
}

// Running on every enable, this restores both text and size if something changed them while the
// component was disabled.
void PurchasesInfoController::OnEnable() {
  Text->setText(kNotice);
  Text->fontSize = static_cast<float>(FontSize);
}

}  // namespace DebugPanel
