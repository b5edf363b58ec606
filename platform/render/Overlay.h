#pragma once
// Screen-space drawing after the 3D scene, inside the window's ImGui frame.
// The UI canvas and the debug console draw through it.

#include <functional>

struct ImDrawList;
struct ImFont;

namespace cd {

namespace Overlay {
/// Called once per rendered frame, lowest order first. Coordinates given to
/// ImGui are in pixels with the origin top-left.
using Draw = std::function<void(ImDrawList* list)>;
int Add(Draw draw, int order = 0);
void Remove(int token);
/// The HUD font (DejaVu Sans, or ImGui's own when it is missing); nullptr
/// before the window has made its first frame.
ImFont* HudFont();
/// Runs every overlay (the renderer calls this; tests may too).
void DrawAll(ImDrawList* list);
}  // namespace Overlay

}  // namespace cd
