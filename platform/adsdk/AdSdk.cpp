/*
 * Gives an engine its one ad network, held by an engine system that the free functions reach. The
 * network is built from the stored options at the first Network() call, and Configure drops one
 * already made so that the next call builds afresh. At the frame's end the service passes unscaled
 * time to the simulated network. The settings functions only work out values for the caller to
 * pass on.
 */
#include "platform/adsdk/AdSdk.h"

#include <cmath>
#include <cstdlib>

#include "platform/adsdk/detail/AdOverlay.h"
#include "platform/adsdk/detail/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/render/Overlay.h"

namespace cd {
namespace {

// Late in the frame's end, after the other services, so the answers the
// network raises there are dispatched from the next frame's Update.
constexpr int kAdSdkOrder = 200;

// simulated_ points at the object network_ owns and is null when an installed network is in place;
// overlay_ is 0 when nothing is registered.
class AdSdkService final : public EngineSystem {
 public:
  ~AdSdkService() override { Drop(); }

  AdNetworkOptions options;

  AdNetwork& Network() {
    if (!network_) {
      auto sim = std::make_unique<detail::SimulatedAdNetwork>(options);
      simulated_ = sim.get();
      if (options.showOverlays) overlay_ = detail::AddAdOverlay(*simulated_);
      network_ = std::move(sim);
    }
    return *network_;
  }

  // Passing null leaves the service empty, and the next Network() call builds the simulated
  // network again.
  void Install(std::unique_ptr<AdNetwork> network) {
    Drop();
    network_ = std::move(network);
  }

  void Drop() {
    // The overlay was handed a reference to the network, so it has to go before the network is
    // destroyed.
    if (overlay_) Overlay::Remove(overlay_);
    overlay_ = 0;
    simulated_ = nullptr;
    network_.reset();
  }

  bool FullScreenShowing() const { return simulated_ && simulated_->fullScreenShowing(); }

  void EndFrame() override {
    // Unscaled, because game time stands still while a full-screen ad is up and the ad's own clock
    // must go on.
    if (simulated_) simulated_->EndFrame(Time::unscaledDeltaTime());
  }
  int order() const override { return kAdSdkOrder; }

 private:
  std::unique_ptr<AdNetwork> network_;
  detail::SimulatedAdNetwork* simulated_ = nullptr;
  int overlay_ = 0;
};

AdSdkService& Service() { return Engine::Get().System<AdSdkService>(); }

}  // namespace

namespace AdSdk {

void Configure(const AdNetworkOptions& options) {
  AdSdkService& s = Service();
  s.Drop();
  s.options = options;
#ifdef __EMSCRIPTEN__
  // The page has no threads: the simulated network answers on game time,
  // from the frames, in a window too.
  s.options.frameDriven = true;
#endif
}

const AdNetworkOptions& Options() { return Service().options; }

AdNetwork& Network() { return Service().Network(); }

void Install(std::unique_ptr<AdNetwork> network) { Service().Install(std::move(network)); }

bool FullScreenAdShowing() {
  // With no engine or no service the answer is false, and asking builds no network.
  Engine* engine = Engine::Current();
  AdSdkService* s = engine ? engine->FindSystem<AdSdkService>() : nullptr;
  return s && s->FullScreenShowing();
}

std::string ResolveAppKey(const std::string& sceneKey) {
  // An empty variable counts as unset, while the setting wins over the scene's key by merely being
  // present.
  if (const char* env = std::getenv("CITYDASH_AD_APP_KEY"); env && *env) return env;
  if (Settings::HasKey("AdAppKey")) return Settings::GetString("AdAppKey", sceneKey);
  return sceneKey;
}

std::optional<AdNetworkOptions::Kind> ParseKind(std::string_view text) {
  if (text == "simulated") return AdNetworkOptions::Kind::Simulated;
  if (text == "offline") return AdNetworkOptions::Kind::Offline;
  return std::nullopt;
}

AdNetworkOptions OptionsFromSettings(AdNetworkOptions base) {
  const std::string where = "settings '" + Settings::FilePath() + "': ";
  if (Settings::HasKey("AdNetwork")) {
    std::string text = Settings::GetString("AdNetwork");
    if (auto kind = ParseKind(text)) base.kind = *kind;
    else
      Log::Warning(where + "\"AdNetwork\" must be \"simulated\" or \"offline\", not \"" + text +
                   "\"; kept the default");
  }
  if (Settings::HasKey("AdFillRate")) {
    // The -1 fallback lies outside the accepted range, so it ends in the warning and not in base.
    float fill = Settings::GetFloat("AdFillRate", -1.0f);
    if (std::isfinite(fill) && fill >= 0.0f && fill <= 1.0f) base.fillRate = fill;
    else Log::Warning(where + "\"AdFillRate\" must be a float from 0 to 1; kept the default");
  }
  if (Settings::HasKey("AdLatency")) {
    float latency = Settings::GetFloat("AdLatency", -1.0f);
    if (std::isfinite(latency) && latency >= 0.0f && latency <= 60.0f) base.latency = latency;
    else Log::Warning(where + "\"AdLatency\" must be a float of 0 to 60 seconds; kept the default");
  }
  return base;
}

}  // namespace AdSdk
}  // namespace cd
