#pragma once
// The three colour themes: fog, the theme's camera object, and the materials of
// city blocks, roads, bends, thresholds and finish meshes. Applied by the HUD's
// Col1..Col3 and re-applied when a level scene starts.

#include <memory>
#include <vector>

#include "platform/core/Object.h"

namespace cd {
class GameObject;
}

namespace ColorTheme {

/// Applies theme 1, 2 or 3. `roads` and `city` are the HUD's arrays: `city` is
/// refilled every time, `roads` only by themes 2 and 3.
void Apply(int theme, std::vector<cd::Ref<cd::GameObject>>& roads, std::vector<cd::Ref<cd::GameObject>>& city);

/// The fog colour of a theme as its HTML string ("#41EEFF" for theme 1).
const char* FogHtml(int theme);

}  // namespace ColorTheme
