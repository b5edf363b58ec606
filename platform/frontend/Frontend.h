#pragma once
// The front end: the one place that talks to SDL2. The window and its GL
// context, the window's events, the sound device, the WAV reader and ImGui's
// SDL backend sit behind this interface; the window (platform/render/Window.h)
// and the sound output (platform/audio/Audio.h) hold it, nothing else does.
//
// Its one implementation (detail/SdlFrontend.cpp) is linked to SDL2 the
// ordinary way. Natively it is a module of its own, libcitydash_frontend.so,
// that OpenFrontend loads the first time a window or sound is wanted: a
// headless race, `citydash check` and the tests that open no window never map
// SDL2 nor the forty-odd libraries it needs. On the web it is linked into the program and
// OpenFrontend calls it directly (FrontendLoader.cpp).
//
// Process-wide, as SDL is: one front end, at most one window. Its calls come
// from the thread that opened the window, except the sound device's callback,
// which runs on the device's own thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace cd {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool vsync = true;
  bool fullscreen = false;
  std::string title = "citydash";
};

/// One event of the window, in the engine's words rather than SDL's. Mouse
/// copies of touches, key repeats and keys the game has no name for are
/// dropped before they get here.
struct FrontendEvent {
  enum class Type : std::uint8_t {
    Quit,         // the window's close button, or the system asks the game to quit
    Resized,      // the drawable is now `width` x `height` pixels
    FocusLost,    // or minimised
    FocusGained,  // or restored
    PointerDown,  // mouse `button` (0 left, 1 right, 2 middle) at x, y
    PointerUp,
    PointerMove,
    FingerDown,  // finger `finger` (the device's id) at x, y
    FingerMove,
    FingerUp,
    KeyDown,  // `key`
    KeyUp,
  };
  Type type = Type::Quit;
  // Pointer: window points from the top-left. Finger: 0..1 of the window's
  // width and height from the top-left.
  float x = 0, y = 0;
  int button = 0;
  std::int64_t finger = 0;
  Key key = Key::None;
  int width = 0, height = 0;
};

/// Fills `count` mono samples; called on the sound device's thread.
using AudioCallback = void (*)(void* user, std::int16_t* samples, int count);

class Frontend {
 public:
  virtual ~Frontend() = default;

  // --- The window ---
  /// Opens the window with an OpenGL 3.3 core context, current on this thread
  /// (double-buffered, no depth: the engine draws into its own framebuffer).
  /// False with the reason; then nothing is left open.
  virtual bool OpenWindow(const WindowOptions& options, std::string* error) = 0;
  virtual void CloseWindow() = 0;
  /// The window in points (events' pointer coordinates) and its drawable in pixels.
  virtual void WindowSize(int& width, int& height) = 0;
  virtual void DrawableSize(int& width, int& height) = 0;
  /// The next pending event; false when there is none. ImGui's backend, once
  /// started, sees every event read, the dropped ones included.
  virtual bool PollEvent(FrontendEvent& event) = 0;
  virtual void SwapWindow() = 0;
  /// Desktop-sized full screen, or back to the window. False with the reason.
  virtual bool SetFullscreen(bool fullscreen, std::string* error) = 0;

  // --- ImGui's platform side, for the open window (ImGui's context is the engine's) ---
  virtual bool StartImGui() = 0;
  virtual void ImGuiNewFrame() = 0;
  virtual void StopImGui() = 0;

  // --- Sound ---
  /// Opens and starts the default sound device for mono signed 16-bit samples
  /// at `rate`, asking for `bufferSamples` at a time (the hardware's format is
  /// converted to). 0 with the reason when there is none.
  virtual std::uint32_t OpenAudio(int rate, int bufferSamples, AudioCallback callback, void* user,
                                  std::string* error) = 0;
  /// Stops the device: once it returns the callback is not called again.
  virtual void CloseAudio(std::uint32_t device) = 0;
  /// Reads a WAV file as mono signed 16-bit samples at `rate`.
  virtual bool LoadWav(const std::string& path, int rate, std::vector<std::int16_t>& samples, std::string* error) = 0;
};

/// The front end, loaded by the first call and kept for the process. nullptr,
/// with one line in `error` ("cannot load PATH (REASON)"), when the module
/// cannot be loaded; a later call tries again. Thread-safe.
Frontend* OpenFrontend(std::string* error);
/// Whether the front end has been loaded in this process.
bool FrontendLoaded();

}  // namespace cd
