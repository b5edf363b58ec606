#pragma once
// Whether the ghost of the level's best run races along: the settings panel's
// "ghost" button, kept in the settings store so it holds on the next start.
// On until switched off; any stored value but 0 reads as on.

namespace GhostSetting {

bool Enabled();
void SetEnabled(bool on);
/// The button's caption: "ghost on" or "ghost off".
const char* Caption(bool on);

}  // namespace GhostSetting
