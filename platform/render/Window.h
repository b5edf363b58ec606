#pragma once
// The game's window (OpenGL 3.3 core, through the front end:
// platform/frontend/Frontend.h) or an offscreen target (EGL on Mesa, no display
// needed), its ImGui overlay frame and screenshots.
//
// The frame loop stays the engine's. The app does:
//   Engine engine(assets); ...
//   Window::Open(options, &error);          // or Window::OpenOffscreen(w, h, &error)
//   while (!engine.quitRequested()) {
//     Window::PumpEvents();                 // input, resize, focus, close
//     engine.Frame(dt);                     // its render step draws the scene and the overlays
//     Window::Present();
//   }
//   Window::Close();
// Open the window after the engine exists: it creates the engine's
// RenderSystem. One window at a time.
//
// Both kinds draw into an off-screen framebuffer of the screen's size, so a
// screenshot reads exactly what was drawn; Present copies it to the window.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend/Frontend.h"

namespace cd {

namespace Window {

/// Opens the window with a GL 3.3 core context, ImGui and the HUD font, and
/// sets the screen size; loads the front end first. False with a message when
/// the front end cannot be loaded or SDL or GL cannot start.
bool Open(const WindowOptions& options, std::string* error);
/// Renders without a display into a width x height framebuffer through EGL.
bool OpenOffscreen(int width, int height, std::string* error);
bool IsOpen();
bool IsOffscreen();

/// Window events of this frame: pointer, touch and key events go to the
/// input service (pixels, origin bottom-left); F11 toggles fullscreen; a
/// resize updates Screen; losing focus or being minimised raises
/// ApplicationPause(true) on the engine, getting it back ApplicationPause(false);
/// closing the window asks the engine to quit with status 0. Does nothing
/// offscreen.
void PumpEvents();
/// One event as PumpEvents handles it. Offscreen (tests) the window's size is
/// the target's, and a resize event resizes the target.
void HandleEvent(const FrontendEvent& event);
/// Shows the frame (windowed); offscreen it waits for the GL work to finish.
void Present();

void SetFullscreen(bool fullscreen);
bool IsFullscreen();

/// Writes the last drawn frame as a PNG (top row first).
bool SaveScreenshot(const std::string& path, std::string* error);
/// The last drawn frame as RGBA bytes, top row first.
bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string* error);

/// Frees the renderer's GL objects, ImGui and the context. Safe to call twice.
void Close();

/// For the renderer: the GL framebuffer to draw into (0 without a window).
unsigned Framebuffer();

}  // namespace Window
}  // namespace cd
