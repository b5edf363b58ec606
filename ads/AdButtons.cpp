/*
 * Passes button clicks and scene-bound calls on to the shared ads object, looked up afresh on each
 * call, so calls made before it exists or after it is destroyed are dropped.
 */
#include "ads/AdButtons.h"

#include <stdexcept>

#include "ads/Advertising.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"

namespace Modules::Advertising {

CD_REGISTER_COMPONENT_AS(Modules::Advertising::AdButtons, AdButtons, "AdButtons")

void AdButtons::Describe(cd::TypeBuilder<AdButtons>& t) {
  t.Field("interstitialButton", &AdButtons::interstitialButton)
      .Method("ShowInterstitial", &AdButtons::ShowInterstitial)
      .Method("ShowRewardedVideo", &AdButtons::ShowRewardedVideo)
      .Method("LoadBanner", &AdButtons::LoadBanner);
}

void AdButtons::Start() {
  if (cd::Button* button = interstitialButton.get()) {
    listener_ = button->AddListener([this] { ShowInterstitial(); });
  }
}

void AdButtons::OnDestroy() {
  // listener_ stays 0 when Start found no button. The listener captures a raw this, so it has to
  // go before the component does.
  if (cd::Button* button = interstitialButton.get(); button && listener_) button->RemoveListener(listener_);
}

void AdButtons::ShowInterstitial() {
  if (auto ads = Advertising::Instance()) ads->ShowInterstitial();
}

void AdButtons::ShowRewardedVideo() {
  if (auto ads = Advertising::Instance()) ads->ShowRewardedVideo([] { cd::Log::Info("ads: rewarded video paid out"); });
}

void AdButtons::LoadBanner(std::string position) {
  auto ads = Advertising::Instance();
  if (!ads) return;
  // Matching is exact, so "Top" throws. The check comes after the ads lookup, so a wrong position
  // goes unnoticed while no ads object exists.
  if (position == "top") ads->LoadBanner(cd::BannerPosition::Top);
  else if (position == "bottom") ads->LoadBanner(cd::BannerPosition::Bottom);
  else throw std::invalid_argument("LoadBanner: the position must be \"top\" or \"bottom\", not \"" + position + "\"");
}

}  // namespace Modules::Advertising
