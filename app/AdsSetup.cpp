/*
 * Layers the command line's ad options over the settings and applies them in one Configure call,
 * then replaces the interstitial clock for runs without a window.
 */
#include "app/AdsSetup.h"

#include <chrono>

#include "ads/Advertising.h"
#include "app/CommandLine.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/core/Engine.h"

namespace cd::app {

void ConfigureAds(const Options& o, Engine& engine, bool windowed) {
  AdNetworkOptions ads = AdSdk::OptionsFromSettings({});
  if (auto kind = AdSdk::ParseKind(o.ads)) ads.kind = *kind;
  if (o.adFill) ads.fillRate = *o.adFill;
  if (o.adLatency) ads.latency = *o.adLatency;
  // Any entry other than "load" sets failShow, and entries add up: "load" plus another turns both
  // on.
  for (const auto& what : o.adFail) (what == "load" ? ads.failLoad : ads.failShow) = true;
  ads.frameDriven = !windowed;
  ads.showOverlays = !o.headless;
  AdSdk::Configure(ads);
  if (!windowed) {
    // The interstitial timer reads the run's own time instead of the wall clock.
    Modules::Advertising::Advertising::SetClock([&engine] {
      // An unscaledTime of 12.5 becomes the epoch plus 12.5 s; the timer uses only differences.
      return std::chrono::system_clock::time_point{} + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                           std::chrono::duration<double>(engine.time().unscaledTime));
    });
  }
}

}  // namespace cd::app
