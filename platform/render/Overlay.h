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
/// Runs every overlay (the renderer calls this; tests may too). Overlays
/// added or removed while it runs take effect from the next call; an error
/// thrown by one is logged and the others still draw.
void DrawAll(ImDrawList* list);
/// The window sets the font once its ImGui atlas is built (nullptr on close).
void SetHudFont(ImFont* font);
/// Number of overlays registered (tests).
int Count();
}  // namespace Overlay

}  // namespace cd
