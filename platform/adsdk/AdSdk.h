#pragma once
// The current engine's ad network and how the simulated one behaves.
//
//   cd::AdSdk::Configure(options);          // once, before the first ad call
//   cd::AdSdk::Network().LoadInterstitial();
//
// Without Configure the engine gets a simulated network driven by the frame
// loop (no threads), which is what tests and headless runs want.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/adsdk/AdNetwork.h"

namespace cd {

struct AdNetworkOptions {
  enum class Kind { Simulated, Offline };
  /// Offline: nothing ever loads; every ad call is a quiet no-op.
  Kind kind = Kind::Simulated;
  /// Share of load requests that get an ad, 0..1.
  float fillRate = 1.0f;
  /// Seconds from a request to the network's answer.
  float latency = 0.5f;
  bool failLoad = false;
  bool failShow = false;
  /// Events come from the frame loop at fixed frame delays, on the main
  /// thread, and full-screen ads close by themselves: runs repeat exactly.
  /// Otherwise they come from the network's own thread with real latencies,
  /// and a person closes the ads.
  bool frameDriven = true;
  /// Draw what the network shows over the game, and pause the application
  /// while a full-screen ad is up (windowed and offscreen runs).
  bool showOverlays = false;
};

namespace AdSdk {

/// Takes effect for the network made next; call before the first ad call.
void Configure(const AdNetworkOptions& options);
const AdNetworkOptions& Options();
/// The engine's network, made on first use.
AdNetwork& Network();
/// Puts another network in place (a test's own, say).
void Install(std::unique_ptr<AdNetwork> network);

/// A full-screen ad is up: the app stops game time until it closes.
bool FullScreenAdShowing();

/// The app key to use: $CITYDASH_AD_APP_KEY when set and not empty, else the
/// "AdAppKey" setting when present, else the scene's own. The key is a secret:
/// nothing here logs or traces it.
std::string ResolveAppKey(const std::string& sceneKey);

/// Reads "AdNetwork" (simulated or offline), "AdFillRate" and "AdLatency" from
/// the settings store over base; a bad value is warned about and skipped.
AdNetworkOptions OptionsFromSettings(AdNetworkOptions base);
/// "simulated" or "offline"; empty for anything else.
std::optional<AdNetworkOptions::Kind> ParseKind(std::string_view text);

}  // namespace AdSdk
}  // namespace cd
