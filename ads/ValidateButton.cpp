/*
 * Registers a component whose one bound method makes the same network call as
 * Advertising::ValidateIntegration, without going through an Advertising instance.
 */
#include "ads/ValidateButton.h"

#include "platform/adsdk/AdSdk.h"
#include "platform/core/ComponentType.h"

namespace Modules::Advertising {

CD_REGISTER_COMPONENT_AS(Modules::Advertising::ValidateButton, ValidateButton, "ValidateButton")

void ValidateButton::Describe(cd::TypeBuilder<ValidateButton>& t) { t.Method("Validate", &ValidateButton::Validate); }

void ValidateButton::Validate() { cd::AdSdk::Network().ValidateIntegration(); }

}  // namespace Modules::Advertising
