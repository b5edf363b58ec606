/*
 * Draws the ads through one overlay callback that takes a view of the network and lays out ImGui
 * windows from it. It keeps no state of its own: the countdowns are worked out from the view's
 * shownFor, and clicks on the close button or the banner go straight back to the network. The
 * full-screen and banner windows share one helper for their style and another for centred text.
 */
#include "platform/adsdk/detail/AdOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/adsdk/detail/SimulatedAdNetwork.h"
#include "platform/render/Overlay.h"

namespace cd::detail {
namespace {

using Screen = SimulatedAdNetwork::Screen;

constexpr float kBannerHeight = 64.0f;
constexpr ImGuiWindowFlags kAdWindow = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
// The interstitial's colours are its own so a screenshot can find it.
const ImVec4 kInterstitialBack{0.93f, 0.36f, 0.12f, 1.0f};
const ImVec4 kRewardedBack{0.10f, 0.45f, 0.30f, 1.0f};
const ImVec4 kBannerBack{0.95f, 0.85f, 0.20f, 1.0f};

// Measuring and drawing must use the same font and size, or the text drifts off centre. The wrap
// width of 0 keeps it on one line.
void CentredText(ImDrawList* list, float size, ImVec2 centre, ImU32 colour, const char* text) {
  ImFont* font = Overlay::HudFont() ? Overlay::HudFont() : ImGui::GetFont();
  ImVec2 extent = font->CalcTextSizeA(size, 1e6f, 0.0f, text);
  list->AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), colour, text);
}

// A window that ImGui owns takes the pointer, so taps on an ad never reach the game.
bool BeginAdWindow(const char* id, ImVec2 pos, ImVec2 size, ImVec4 background) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  bool open = ImGui::Begin(id, nullptr, kAdWindow);
  // Begin has already used the colour and the two style variables, so they are popped here to keep
  // them from the window's contents. The counts must match the pushes above.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  return open;
}

void DrawFullScreen(SimulatedAdNetwork& network, const SimulatedAdNetwork::View& v) {
  ImVec2 screen = ImGui::GetIO().DisplaySize;
  bool interstitial = v.screen == Screen::Interstitial;
  if (BeginAdWindow("##fullscreen-ad", ImVec2(0, 0), screen, interstitial ? kInterstitialBack : kRewardedBack)) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImVec2 centre(screen.x * 0.5f, screen.y * 0.5f);
    // Laid out for 1280 pixels across; smaller screens get smaller letters.
    const float k = std::clamp(screen.x / 1280.0f, 0.25f, 2.0f);
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    CentredText(list, 26 * k, ImVec2(centre.x, screen.y * 0.18f), white, "ADVERTISEMENT");
    char line[64];
    if (interstitial) {
      CentredText(list, 56 * k, centre, white, "citydash pro: no ads, all themes");
    } else if (!v.rewardEarned) {
      // Rounding up shows 5 while 4.2 seconds remain. The floor of 1 below keeps the text from
      // reaching 0 if the time is up but the view does not yet report the reward.
      int left = static_cast<int>(std::ceil(SimulatedAdNetwork::kRewardedVideoLength - v.shownFor));
      std::snprintf(line, sizeof line, "Reward in %d", left < 1 ? 1 : left);
      CentredText(list, 64 * k, centre, white, line);
    } else {
      CentredText(list, 64 * k, centre, white, "Reward earned!");
    }
    if (v.canClose) {
      ImFont* hud = Overlay::HudFont();
      if (hud) ImGui::PushFont(hud);
      // The scale stays with the window, so it is set back to 1 after the button, and the font is
      // popped only if it was pushed.
      ImGui::SetWindowFontScale(hud ? 0.7f : 1.5f);
      // The button is 126 wide and starts 150 from the right edge, which leaves the same 24 pixel
      // margin as at the top. Unlike the texts, it does not scale with k.
      ImGui::SetCursorPos(ImVec2(screen.x - 150.0f, 24.0f));
      if (ImGui::Button("Close  X", ImVec2(126, 48))) network.CloseFullScreen();
      ImGui::SetWindowFontScale(1.0f);
      if (hud) ImGui::PopFont();
    } else if (interstitial) {
      int left = static_cast<int>(std::ceil(SimulatedAdNetwork::kInterstitialCloseAfter - v.shownFor));
      std::snprintf(line, sizeof line, "%d", left < 1 ? 1 : left);
      CentredText(list, 28 * k, ImVec2(screen.x - 60.0f * k, 48.0f * k), white, line);
    }
  }
  // ImGui needs an End for every Begin, even one that returned false, so this stays outside the
  // if.
  ImGui::End();
}

void DrawBanner(SimulatedAdNetwork& network, BannerPosition position) {
  ImVec2 screen = ImGui::GetIO().DisplaySize;
  float y = position == BannerPosition::Top ? 0.0f : screen.y - kBannerHeight;
  if (BeginAdWindow("##banner-ad", ImVec2(0, y), ImVec2(screen.x, kBannerHeight), kBannerBack)) {
    // Starting at the corner instead of inside the window padding lets the invisible button cover
    // the whole strip.
    ImGui::SetCursorPos(ImVec2(0, 0));
    if (ImGui::InvisibleButton("##banner", ImVec2(screen.x, kBannerHeight))) network.ClickBanner();
    // The draw list works in screen coordinates, unlike the cursor position above, so y has to be
    // added. On a 720 pixel high screen a bottom banner starts at 656 and its text is centred at
    // 688.
    CentredText(ImGui::GetWindowDrawList(), 24, ImVec2(screen.x * 0.5f, y + kBannerHeight * 0.5f),
                IM_COL32(40, 30, 10, 255), "AD  |  Tap for more runners");
  }
  ImGui::End();
}

}  // namespace

// The callback holds the network by reference, so the caller must remove the returned token before
// destroying the network.
int AddAdOverlay(SimulatedAdNetwork& network) {
  // Above the HUD's canvases.
  constexpr int kAdOrder = 1000;
  return Overlay::Add(
      [&network](ImDrawList*) {
        // Both ads are drawn from this one copy, so a click handled during the drawing does not
        // change what the rest of the pass shows.
        SimulatedAdNetwork::View v = network.view();
        if (v.banner) DrawBanner(network, *v.banner);
        if (v.screen != Screen::None) DrawFullScreen(network, v);
      },
      kAdOrder);
}

}  // namespace cd::detail
