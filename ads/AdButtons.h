#pragma once
// The level scene's way to the ads object of the boot scene, which scene data
// cannot reference across scenes: buttons bind to these operations, and the
// result panel's next-level button, named in `interstitialButton`, asks for an
// interstitial before it loads the next level. Without an ads object they do
// nothing, so a race never waits on ads.

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Button.h"

namespace Modules::Advertising {

class AdButtons : public cd::Component {
  CD_COMPONENT(AdButtons)
 public:
  /// Clicks of this button ask for an interstitial (the ads object's timer decides).
  cd::Ref<cd::Button> interstitialButton;

  void ShowInterstitial();
  /// A rewarded video whose reward is a line in the log.
  void ShowRewardedVideo();
  /// "top" or "bottom".
  void LoadBanner(std::string position);

  void Start() override;
  void OnDestroy() override;

 private:
  int listener_ = 0;
};

}  // namespace Modules::Advertising
