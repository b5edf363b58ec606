/*
 * Keeps the ghost switch as an integer under one settings key, read again at each call, with 1
 * standing in while nothing is stored.
 */
#include "gamestate/GhostSetting.h"

#include "platform/core/Settings.h"

namespace GhostSetting {
namespace {
constexpr const char* kKey = "ghost";
}

bool Enabled() { return cd::Settings::GetInt(kKey, 1) != 0; }

void SetEnabled(bool on) { cd::Settings::SetInt(kKey, on ? 1 : 0); }

const char* Caption(bool on) { return on ? "ghost on" : "ghost off"; }

}  // namespace GhostSetting
