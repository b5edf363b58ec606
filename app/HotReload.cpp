#include "app/HotReload.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/core/Asset.h"
#include "platform/core/DataFile.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Overlay.h"

namespace cd::app {
namespace {

// Above the HUD, the ads and the console: whoever saved the file has to see
// why the game did not change.
constexpr int kOverlayOrder = 5000;
const ImU32 kMessageBack = IM_COL32(110, 16, 16, 235);
const ImU32 kMessageText = IM_COL32(255, 255, 255, 255);

void DrawMessage(const std::string& text) {
  if (text.empty()) return;
  // The foreground list: over the game and over every ImGui window.
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  ImFont* font = Overlay::HudFont() ? Overlay::HudFont() : ImGui::GetFont();
  const float margin = 16.0f;
  const float padding = 12.0f;
  // Laid out for 1280 pixels across, as the HUD is.
  const float size = 20.0f * std::clamp(screen.x / 1280.0f, 0.7f, 2.0f);
  const float wrap = std::max(screen.x - 2 * (margin + padding), 120.0f);
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, text.c_str());
  const ImVec2 topLeft(margin, margin);
  const ImVec2 bottomRight(std::max(screen.x - margin, topLeft.x + extent.x + 2 * padding),
                           topLeft.y + extent.y + 2 * padding);
  list->AddRectFilled(topLeft, bottomRight, kMessageBack, 6.0f);
  list->AddText(font, size, ImVec2(topLeft.x + padding, topLeft.y + padding), kMessageText, text.c_str(), nullptr,
                wrap);
}

}  // namespace

HotReload::HotReload() {
  overlay_ = Overlay::Add([this](ImDrawList*) { DrawMessage(message_); }, kOverlayOrder);
  // A level that ends while a file is broken would otherwise end the game
  // when the next scene fails to load.
  Engine::Get().scenes().SetLoadFailed(
      [this](int buildIndex, const DataError& error) { LoadFailed(buildIndex, error); });
}

HotReload::~HotReload() {
  Overlay::Remove(overlay_);
  if (Engine* engine = Engine::Current()) engine->scenes().SetLoadFailed({});
}

void HotReload::EndFrame() {
  const double now = Engine::Get().time().unscaledTime;
  if (now < nextPoll_) return;
  nextPoll_ = now + kPollInterval;
  WatchNewFiles();
  watch_.Poll(changes_);
  if (!changes_.empty()) {
    // An editor may still be writing: wait for a look that finds no change.
    Note(changes_);
    return;
  }
  if (!pending_.empty()) Act();
}

void HotReload::SceneLoaded(Scene&) { WatchNewFiles(); }

void HotReload::WatchNewFiles() {
  const std::vector<std::string>& files = DataFile::FilesResolved();
  for (; watched_ < files.size(); ++watched_) watch_.Add(files[watched_]);
}

void HotReload::Note(const std::vector<FileWatch::Change>& changes) {
  for (const FileWatch::Change& c : changes) {
    auto same = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.file == c.index; });
    if (same != pending_.end()) {
      same->removed = c.removed;
    } else {
      pending_.push_back({c.index, c.removed});
    }
  }
}

void HotReload::Act() {
  std::string removed;
  std::string changed;
  int removedCount = 0;
  for (const Pending& p : pending_) {
    std::string& list = p.removed ? removed : changed;
    if (!list.empty()) list += ", ";
    list += watch_.path(p.file);
    removedCount += p.removed ? 1 : 0;
  }
  pending_.clear();
  if (removedCount > 0) {
    // Reloading now would either fail on the missing file or quietly drop
    // what it held; the file coming back (or another save) reloads.
    message_ = removed + (removedCount == 1 ? " was" : " were") +
               " removed; the game goes on with the scene it had until it is back";
    Log::Warning("hot reload: " + message_);
    return;
  }
  Reload(changed + " changed");
}

void HotReload::Reload(const std::string& why) {
  SceneManager& scenes = Engine::Get().scenes();
  const Scene* active = scenes.active();
  // The scene the game should be on: the one it asked for last, if that failed.
  int index = failedLoad_ >= 0 ? failedLoad_ : (active ? active->buildIndex() : -1);
  if (index < 0 || index >= scenes.sceneCountInBuildSettings() ||
      (failedLoad_ < 0 && scenes.buildList()[index] != active->name())) {
    Log::Warning("hot reload: " + why + ", but the active scene was not read from a scene file");
    return;
  }
  const std::string name = scenes.buildList()[index];
  Log::Info("hot reload: " + why + "; reloading scene '" + name + "'");
  // Everything is read again, not only the changed files: an asset may hold
  // others (an animator's behaviours name assets), and a prefab template may
  // be made of other prefabs. What the running scene holds stays alive.
  AssetCache::Clear();
  SceneLoader::ForgetTemplates();
  SceneLoadResult result = SceneLoader::Load("scenes/" + name + ".yaml", name, index);
  if (!result.errors.empty()) {
    WatchNewFiles();
    for (const DataError& e : result.errors) Log::Error(e.what());
    ShowLoadFailure(result.errors.front(), result.errors.size() - 1);
    return;
  }
  scenes.ReplaceNow(std::move(result.scene));
  SceneLoader::DestroyForgottenTemplates();
  failedLoad_ = -1;
  message_.clear();
  ++reloads_;
  Log::Info("hot reload: scene '" + name + "' reloaded");
}

void HotReload::LoadFailed(int buildIndex, const DataError& error) {
  WatchNewFiles();
  failedLoad_ = buildIndex;
  ShowLoadFailure(error, 0);
}

void HotReload::ShowLoadFailure(const DataError& error, std::size_t more) {
  message_ = std::string("The game goes on with the scene it had:\n") + error.what();
  if (more > 0) message_ += "\n(and " + std::to_string(more) + " more in the log)";
}

}  // namespace cd::app
