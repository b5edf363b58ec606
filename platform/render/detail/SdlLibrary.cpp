/*
 * Opens SDL2 with dlopen, collects the addresses of its functions in one table, and defines
 * functions of the same names that call through that table. LoadSdl fills a local table and
 * publishes it only when every lookup has worked, by copying it to g_sdl and then setting
 * g_loaded. Each forwarder at the end gets the table from Sdl(), which checks that flag and aborts
 * the process if it is not set. A successful LoadSdl must therefore come before any SDL call, on
 * whichever thread.
 */
#include "platform/render/detail/SdlLibrary.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace cd::detail {
namespace {

// Every SDL function the game calls: the window's, the audio device's and the
// sound files', and those of ImGui's SDL backend (compiled into Debian's
// static ImGui library, so its calls need these definitions too).
struct Functions {
  // Start-up, errors, events.
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  // Each field takes its type from SDL's own declaration, so a forwarder that passes the wrong
  // arguments does not compile. decltype does not evaluate its operand and so adds no reference to
  // the function.
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_PollEvent) PollEvent = nullptr;
  decltype(&SDL_SetHint) SetHint = nullptr;
  // Memory that SDL allocated, such as clipboard text, has to go back to SDL's own allocator, so
  // this must be the library's function and not the C library's free.
  decltype(&SDL_free) free = nullptr;
  decltype(&SDL_GetPerformanceCounter) GetPerformanceCounter = nullptr;
  decltype(&SDL_GetPerformanceFrequency) GetPerformanceFrequency = nullptr;
  // The window and its GL context.
  decltype(&SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&SDL_GetWindowSize) GetWindowSize = nullptr;
  decltype(&SDL_GetWindowPosition) GetWindowPosition = nullptr;
  decltype(&SDL_GetWindowFlags) GetWindowFlags = nullptr;
  decltype(&SDL_SetWindowFullscreen) SetWindowFullscreen = nullptr;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
  // The GL_ part of the name is kept, so each field is SDL's name less its SDL_ prefix.
  decltype(&SDL_GL_SetAttribute) GL_SetAttribute = nullptr;
  decltype(&SDL_GL_CreateContext) GL_CreateContext = nullptr;
  decltype(&SDL_GL_DeleteContext) GL_DeleteContext = nullptr;
  decltype(&SDL_GL_MakeCurrent) GL_MakeCurrent = nullptr;
  decltype(&SDL_GL_SetSwapInterval) GL_SetSwapInterval = nullptr;
  decltype(&SDL_GL_GetDrawableSize) GL_GetDrawableSize = nullptr;
  decltype(&SDL_GL_SwapWindow) GL_SwapWindow = nullptr;
  // Mouse, keyboard, clipboard and pads (ImGui's backend).
  decltype(&SDL_GetMouseState) GetMouseState = nullptr;
  decltype(&SDL_GetGlobalMouseState) GetGlobalMouseState = nullptr;
  decltype(&SDL_GetMouseFocus) GetMouseFocus = nullptr;
  decltype(&SDL_GetKeyboardFocus) GetKeyboardFocus = nullptr;
  decltype(&SDL_WarpMouseInWindow) WarpMouseInWindow = nullptr;
  decltype(&SDL_CaptureMouse) CaptureMouse = nullptr;
  decltype(&SDL_CreateSystemCursor) CreateSystemCursor = nullptr;
  decltype(&SDL_SetCursor) SetCursor = nullptr;
  decltype(&SDL_FreeCursor) FreeCursor = nullptr;
  decltype(&SDL_ShowCursor) ShowCursor = nullptr;
  decltype(&SDL_GetModState) GetModState = nullptr;
  decltype(&SDL_GetClipboardText) GetClipboardText = nullptr;
  decltype(&SDL_SetClipboardText) SetClipboardText = nullptr;
  decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
  decltype(&SDL_GameControllerGetButton) GameControllerGetButton = nullptr;
  decltype(&SDL_GameControllerGetAxis) GameControllerGetAxis = nullptr;
  // Audio: the device and the sound files.
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_RWFromFile) RWFromFile = nullptr;
  // SDL_LoadWAV is a macro in SDL's header made of SDL_RWFromFile and this function, so these two
  // are what must be looked up.
  decltype(&SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&SDL_FreeWAV) FreeWAV = nullptr;
  decltype(&SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
  decltype(&SDL_ConvertAudio) ConvertAudio = nullptr;
};

// Filled once, under the mutex, by the first LoadSdl that finds every
// function; never changed after, so the forwarders read it without the lock.
Functions g_sdl;
// Set with release after g_sdl is written and read with acquire, so a thread that sees true also
// sees the complete table.
std::atomic<bool> g_loaded{false};
// Guards g_soname and the whole of a load attempt, so two threads cannot fill the table at once.
std::mutex g_mutex;
// Holds the pointer and not a copy: a name set for a test must stay valid for as long as LoadSdl
// may still read it.
const char* g_soname = kSdlLibrary;

// Looks the functions up in turn. After the first one missing it looks no
// further, so that dlerror() still names that one.
class Finder {
 public:
  // Borrows the handle; closing it stays with LoadSdl.
  explicit Finder(void* library) : library_(library) {}

  // F is deduced from the field as a function type, for instance int(Uint32) for InitSubSystem, so
  // the cast below always yields exactly the field's type.
  template <class F>
  void operator()(const char* name, F*& slot) {
    if (!ok_) return;
    void* symbol = dlsym(library_, name);
    slot = reinterpret_cast<F*>(symbol);
    // A null result counts as missing, since a function has no null address.
    ok_ = symbol != nullptr;
  }
  bool ok() const { return ok_; }

 private:
  void* library_;
  bool ok_ = true;
};

// The compiler does not check that a name belongs to its field, and two functions of the same type
// could be swapped unnoticed. A new SDL function needs a field, a line here and a forwarder;
// without the line its field stays null while ok() still reports success. On false, f is only
// partly filled.
bool FindAll(void* library, Functions& f) {
  Finder find(library);
  find("SDL_InitSubSystem", f.InitSubSystem);
  find("SDL_QuitSubSystem", f.QuitSubSystem);
  find("SDL_GetError", f.GetError);
  find("SDL_PollEvent", f.PollEvent);
  find("SDL_SetHint", f.SetHint);
  find("SDL_free", f.free);
  find("SDL_GetPerformanceCounter", f.GetPerformanceCounter);
  find("SDL_GetPerformanceFrequency", f.GetPerformanceFrequency);
  find("SDL_CreateWindow", f.CreateWindow);
  find("SDL_DestroyWindow", f.DestroyWindow);
  find("SDL_GetWindowSize", f.GetWindowSize);
  find("SDL_GetWindowPosition", f.GetWindowPosition);
  find("SDL_GetWindowFlags", f.GetWindowFlags);
  find("SDL_SetWindowFullscreen", f.SetWindowFullscreen);
  find("SDL_GetCurrentVideoDriver", f.GetCurrentVideoDriver);
  find("SDL_GL_SetAttribute", f.GL_SetAttribute);
  find("SDL_GL_CreateContext", f.GL_CreateContext);
  find("SDL_GL_DeleteContext", f.GL_DeleteContext);
  find("SDL_GL_MakeCurrent", f.GL_MakeCurrent);
  find("SDL_GL_SetSwapInterval", f.GL_SetSwapInterval);
  find("SDL_GL_GetDrawableSize", f.GL_GetDrawableSize);
  find("SDL_GL_SwapWindow", f.GL_SwapWindow);
  find("SDL_GetMouseState", f.GetMouseState);
  find("SDL_GetGlobalMouseState", f.GetGlobalMouseState);
  find("SDL_GetMouseFocus", f.GetMouseFocus);
  find("SDL_GetKeyboardFocus", f.GetKeyboardFocus);
  find("SDL_WarpMouseInWindow", f.WarpMouseInWindow);
  find("SDL_CaptureMouse", f.CaptureMouse);
  find("SDL_CreateSystemCursor", f.CreateSystemCursor);
  find("SDL_SetCursor", f.SetCursor);
  find("SDL_FreeCursor", f.FreeCursor);
  find("SDL_ShowCursor", f.ShowCursor);
  find("SDL_GetModState", f.GetModState);
  find("SDL_GetClipboardText", f.GetClipboardText);
  find("SDL_SetClipboardText", f.SetClipboardText);
  find("SDL_GameControllerOpen", f.GameControllerOpen);
  find("SDL_GameControllerGetButton", f.GameControllerGetButton);
  find("SDL_GameControllerGetAxis", f.GameControllerGetAxis);
  find("SDL_OpenAudioDevice", f.OpenAudioDevice);
  find("SDL_PauseAudioDevice", f.PauseAudioDevice);
  find("SDL_CloseAudioDevice", f.CloseAudioDevice);
  find("SDL_RWFromFile", f.RWFromFile);
  find("SDL_LoadWAV_RW", f.LoadWAV_RW);
  find("SDL_FreeWAV", f.FreeWAV);
  find("SDL_BuildAudioCVT", f.BuildAudioCVT);
  find("SDL_ConvertAudio", f.ConvertAudio);
  return find.ok();
}

// Must run straight after the failing call: dlerror reports the latest error and clears it as it
// is read, so it is called once and its result kept.
std::string LoadFailure(const char* soname) {
  const char* why = dlerror();
  return std::string("cannot load ") + soname + " (" + (why ? why : "no reason given") + ")";
}

// The table for a forwarder: reached before LoadSdl worked is a bug of ours,
// reported by name rather than as a jump through a null pointer.
const Functions& Sdl(const char* caller) {
  // This check runs on every forwarded call, so it is one atomic load and takes no lock.
  if (!g_loaded.load(std::memory_order_acquire)) {
    std::fprintf(stderr, "citydash: %s called before SDL2 was loaded\n", caller);
    std::abort();
  }
  return g_sdl;
}

}  // namespace

// Checks the flag without the lock, then again under it, so calls after a success cost one load
// and threads that arrive together open the library once. A failure leaves g_loaded and g_sdl as
// they were, which is what lets a later call try again.
bool LoadSdl(std::string* error) {
  if (g_loaded.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(g_mutex);
  // Another thread may have finished loading while this one waited. Relaxed is enough here because
  // the mutex already orders the two.
  if (g_loaded.load(std::memory_order_relaxed)) return true;
  // Local: nothing else in the process should find SDL's names through it.
  void* library = dlopen(g_soname, RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW resolves the library's undefined functions at once, so a missing dependency shows up
  // here and not in the middle of a frame.
  if (!library) {
    if (error) *error = LoadFailure(g_soname);
    return false;
  }
  // Collected in a local table, so a library that lacks a function never leaves g_sdl half filled.
  Functions found;
  if (!FindAll(library, found)) {
    // The message is taken before dlclose, which may replace the loader's error text.
    if (error) *error = LoadFailure(g_soname);
    dlclose(library);
    return false;
  }
  // Kept open for the life of the process: the forwarders may be called from
  // here on, and a later window or audio device opens it again for nothing.
  g_sdl = found;
  // Must stay the last step: once the flag is visible, other threads read g_sdl without the lock.
  g_loaded.store(true, std::memory_order_release);
  return true;
}

// Only reports the state; it never starts a load.
bool SdlLoaded() { return g_loaded.load(std::memory_order_acquire); }

// Takes the lock because LoadSdl reads the name under it. After a successful load LoadSdl returns
// before it looks at the name, so a change has no effect then.
void SetSdlLibraryForTesting(const char* soname) {
  std::lock_guard lock(g_mutex);
  g_soname = soname ? soname : kSdlLibrary;
}

}  // namespace cd::detail

// SDL's functions for the rest of the program, each passed to the library's.
extern "C" {

using cd::detail::Sdl;

// Inside each forwarder __func__ is the SDL name itself, which is what the abort message prints.
// The call goes through the pointer from dlsym, so it reaches the library and not this function
// again.
int SDL_InitSubSystem(Uint32 flags) { return Sdl(__func__).InitSubSystem(flags); }
void SDL_QuitSubSystem(Uint32 flags) { Sdl(__func__).QuitSubSystem(flags); }
// This one aborts before loading too, so the reason for a failed LoadSdl has to come from its
// error string and not from here.
const char* SDL_GetError(void) { return Sdl(__func__).GetError(); }
int SDL_PollEvent(SDL_Event* event) { return Sdl(__func__).PollEvent(event); }
SDL_bool SDL_SetHint(const char* name, const char* value) { return Sdl(__func__).SetHint(name, value); }
// Callers pair this with SDL_GetClipboardText below; both ends reach the same library and so the
// same allocator.
void SDL_free(void* mem) { Sdl(__func__).free(mem); }
Uint64 SDL_GetPerformanceCounter(void) { return Sdl(__func__).GetPerformanceCounter(); }
Uint64 SDL_GetPerformanceFrequency(void) { return Sdl(__func__).GetPerformanceFrequency(); }

// Windows, contexts, cursors and controllers are handles made by the library and are passed
// through untouched. Nothing is recorded here, so releasing them stays with the caller.
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  return Sdl(__func__).CreateWindow(title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) { Sdl(__func__).DestroyWindow(window); }
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) { Sdl(__func__).GetWindowSize(window, w, h); }
void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) { Sdl(__func__).GetWindowPosition(window, x, y); }
Uint32 SDL_GetWindowFlags(SDL_Window* window) { return Sdl(__func__).GetWindowFlags(window); }
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
  return Sdl(__func__).SetWindowFullscreen(window, flags);
}
const char* SDL_GetCurrentVideoDriver(void) { return Sdl(__func__).GetCurrentVideoDriver(); }
int SDL_GL_SetAttribute(SDL_GLattr attr, int value) { return Sdl(__func__).GL_SetAttribute(attr, value); }
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) { return Sdl(__func__).GL_CreateContext(window); }
void SDL_GL_DeleteContext(SDL_GLContext context) { Sdl(__func__).GL_DeleteContext(context); }
// Results are returned as they come: a negative value is SDL's failure code, and the forwarder
// neither logs nor retries.
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
  return Sdl(__func__).GL_MakeCurrent(window, context);
}
int SDL_GL_SetSwapInterval(int interval) { return Sdl(__func__).GL_SetSwapInterval(interval); }
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) { Sdl(__func__).GL_GetDrawableSize(window, w, h); }
void SDL_GL_SwapWindow(SDL_Window* window) { Sdl(__func__).GL_SwapWindow(window); }

Uint32 SDL_GetMouseState(int* x, int* y) { return Sdl(__func__).GetMouseState(x, y); }
Uint32 SDL_GetGlobalMouseState(int* x, int* y) { return Sdl(__func__).GetGlobalMouseState(x, y); }
SDL_Window* SDL_GetMouseFocus(void) { return Sdl(__func__).GetMouseFocus(); }
SDL_Window* SDL_GetKeyboardFocus(void) { return Sdl(__func__).GetKeyboardFocus(); }
void SDL_WarpMouseInWindow(SDL_Window* window, int x, int y) { Sdl(__func__).WarpMouseInWindow(window, x, y); }
int SDL_CaptureMouse(SDL_bool enabled) { return Sdl(__func__).CaptureMouse(enabled); }
SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id) { return Sdl(__func__).CreateSystemCursor(id); }
void SDL_SetCursor(SDL_Cursor* cursor) { Sdl(__func__).SetCursor(cursor); }
void SDL_FreeCursor(SDL_Cursor* cursor) { Sdl(__func__).FreeCursor(cursor); }
int SDL_ShowCursor(int toggle) { return Sdl(__func__).ShowCursor(toggle); }
SDL_Keymod SDL_GetModState(void) { return Sdl(__func__).GetModState(); }
// The caller owns the returned text and releases it with SDL_free.
char* SDL_GetClipboardText(void) { return Sdl(__func__).GetClipboardText(); }
int SDL_SetClipboardText(const char* text) { return Sdl(__func__).SetClipboardText(text); }
SDL_GameController* SDL_GameControllerOpen(int joystick_index) {
  return Sdl(__func__).GameControllerOpen(joystick_index);
}
Uint8 SDL_GameControllerGetButton(SDL_GameController* controller, SDL_GameControllerButton button) {
  return Sdl(__func__).GameControllerGetButton(controller, button);
}
Sint16 SDL_GameControllerGetAxis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  return Sdl(__func__).GameControllerGetAxis(controller, axis);
}

// The callback in desired is handed on as it is, so SDL's audio thread calls it directly without
// passing through this table.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes) {
  return Sdl(__func__).OpenAudioDevice(device, iscapture, desired, obtained, allowed_changes);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) { Sdl(__func__).PauseAudioDevice(dev, pause_on); }
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) { Sdl(__func__).CloseAudioDevice(dev); }
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) { return Sdl(__func__).RWFromFile(file, mode); }
// On success the sample buffer belongs to the caller until SDL_FreeWAV. A nonzero freesrc makes
// SDL close src itself, so the caller must not close it again.
SDL_AudioSpec* SDL_LoadWAV_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len) {
  return Sdl(__func__).LoadWAV_RW(src, freesrc, spec, audio_buf, audio_len);
}
void SDL_FreeWAV(Uint8* audio_buf) { Sdl(__func__).FreeWAV(audio_buf); }
// Three outcomes pass through: negative for an error, 0 when no conversion is needed and 1 when
// SDL_ConvertAudio has work to do.
int SDL_BuildAudioCVT(SDL_AudioCVT* cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,
                      SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate) {
  return Sdl(__func__).BuildAudioCVT(cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate);
}
// Converts in place, so the buffer in cvt must already have room for len * len_mult bytes, as
// worked out by SDL_BuildAudioCVT.
int SDL_ConvertAudio(SDL_AudioCVT* cvt) { return Sdl(__func__).ConvertAudio(cvt); }

}  // extern "C"
