#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/InputEvents.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/detail/OverlayRenderer.h"
#include "platform/render/detail/SdlLibrary.h"
#include "platform/render/detail/Stb.h"

namespace cd {
namespace {

constexpr const char* kHudFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kHudFontPixels = 32.0f;  // drawn scaled to each label's size
constexpr int kMaxFingers = 10;

struct State {
  bool open = false;
  bool offscreen = false;
  // Windowed.
  SDL_Window* window = nullptr;
  SDL_GLContext glContext = nullptr;
  bool fullscreen = false;
  bool paused = false;
  std::array<SDL_FingerID, kMaxFingers> fingers{};
  std::array<bool, kMaxFingers> fingerUsed{};
  // Offscreen.
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  // The target every frame is drawn into.
  GLuint framebuffer = 0, colour = 0, depth = 0;
  int width = 0, height = 0;
  // Overlay.
  bool imgui = false;
  bool imguiSdl = false;
  detail::OverlayRenderer overlay;
  bool sceneFramePresented = false;
};

State& state() { return EngineLocal<State>(); }

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// --- The render target -------------------------------------------------------

void DestroyTarget() {
  State& s = state();
  if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
  if (s.colour) glDeleteRenderbuffers(1, &s.colour);
  if (s.depth) glDeleteRenderbuffers(1, &s.depth);
  s.framebuffer = s.colour = s.depth = 0;
}

bool CreateTarget(int width, int height, std::string* error) {
  State& s = state();
  DestroyTarget();
  width = std::max(1, width);
  height = std::max(1, height);
  glGenFramebuffers(1, &s.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  glGenRenderbuffers(1, &s.colour);
  glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
  glGenRenderbuffers(1, &s.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DestroyTarget();
    return Fail(error,
                "the GL driver cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " framebuffer");
  }
  s.width = width;
  s.height = height;
  Screen::SetSize(width, height);
  return true;
}

// Start-up timing: with CITYDASH_FIRST_FRAME_LOG in the environment, the first
// present of a frame that drew a scene (one with a main camera) prints the wall
// clock to stderr, so that a script can measure it from when it started the
// process. Straight to stderr, not the log: the log goes into traces, which
// must not carry a clock.
void NoteFirstSceneFrame() {
  static const bool wanted = std::getenv("CITYDASH_FIRST_FRAME_LOG") != nullptr;
  State& s = state();
  if (!wanted || s.sceneFramePresented) return;
  const Engine* engine = Engine::Current();
  const RenderSystem* renderer = engine ? engine->FindSystem<RenderSystem>() : nullptr;
  if (!renderer || !renderer->stats().drewScene) return;
  s.sceneFramePresented = true;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::fprintf(stderr, "citydash: first scene frame presented at %.6f s (wall clock)\n",
               std::chrono::duration<double>(now).count());
}

// --- ImGui -------------------------------------------------------------------

void OverlayFrame() {
  State& s = state();
  if (!s.imgui) return;
  ImGuiIO& io = ImGui::GetIO();
  if (s.imguiSdl) {
    ImGui_ImplSDL2_NewFrame();
  } else {
    io.DisplaySize = ImVec2(static_cast<float>(s.width), static_cast<float>(s.height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
  }
  float dt = Engine::Current() ? Time::unscaledDeltaTime() : 0.0f;
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  ImGui::NewFrame();
  Overlay::DrawAll(ImGui::GetBackgroundDrawList());
  ImGui::Render();
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  glViewport(0, 0, s.width, s.height);
  s.overlay.Render(*ImGui::GetDrawData());
}

void StartImGui(bool withSdl) {
  State& s = state();
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to wherever the game was started
  io.LogFilename = nullptr;
  io.Fonts->AddFontDefault();  // ImGui's own: windows and the console
  ImFont* hud = nullptr;
  std::error_code ec;
  if (std::filesystem::is_regular_file(kHudFontPath, ec))
    hud = io.Fonts->AddFontFromFileTTF(kHudFontPath, kHudFontPixels);
  if (!hud) {
    Log::Warning(std::string("window: no HUD font at ") + kHudFontPath + "; using ImGui's own");
    hud = io.Fonts->Fonts[0];
  }
  if (withSdl) ImGui_ImplSDL2_InitForOpenGL(s.window, s.glContext);
  if (!s.overlay.Create()) {
    Log::Warning("window: the overlay renderer did not start; overlays are not drawn");
    if (withSdl) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return;
  }
  s.imgui = true;
  s.imguiSdl = withSdl;
  Overlay::SetHudFont(hud);
  RenderSystem::SetOverlayHook(&OverlayFrame);
}

void StopImGui() {
  State& s = state();
  RenderSystem::SetOverlayHook(nullptr);
  Overlay::SetHudFont(nullptr);
  if (!s.imgui) return;
  s.overlay.Destroy();
  if (s.imguiSdl) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  s.imgui = s.imguiSdl = false;
}

// Common to both kinds once a context is current.
bool FinishOpen(int width, int height, bool withSdl, std::string* error) {
  if (epoxy_gl_version() < 33) {
    Window::Close();
    return Fail(error, "OpenGL 3.3 is needed; the driver gives " + std::to_string(epoxy_gl_version() / 10) + "." +
                           std::to_string(epoxy_gl_version() % 10));
  }
  if (!CreateTarget(width, height, error)) {
    Window::Close();
    return false;
  }
  state().open = true;
  StartImGui(withSdl);
  // The renderer is the engine's; make it now so that the first frame draws.
  if (Engine* e = Engine::Current()) e->System<RenderSystem>();
  return true;
}

// --- Events ------------------------------------------------------------------

Key KeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_F1: return Key::F1;
    case SDLK_F11: return Key::F11;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return Key::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return Key::Minus;
    default: return Key::None;
  }
}

// Window coordinates (points, origin top-left) to target pixels, origin
// bottom-left.
Vector2 ToPixels(int x, int y) {
  State& s = state();
  int ww = s.width, wh = s.height;
  if (s.window) SDL_GetWindowSize(s.window, &ww, &wh);
  float sx = static_cast<float>(s.width) / static_cast<float>(std::max(1, ww));
  float sy = static_cast<float>(s.height) / static_cast<float>(std::max(1, wh));
  return {static_cast<float>(x) * sx, static_cast<float>(s.height) - static_cast<float>(y) * sy};
}

Vector2 FingerToPixels(float nx, float ny) {
  State& s = state();
  return {nx * static_cast<float>(s.width), (1.0f - ny) * static_cast<float>(s.height)};
}

// Small finger numbers in the order fingers went down, reused once lifted.
int FingerSlot(SDL_FingerID id, bool claim) {
  State& s = state();
  for (int i = 0; i < kMaxFingers; ++i) {
    if (s.fingerUsed[i] && s.fingers[i] == id) return i;
  }
  if (!claim) return -1;
  for (int i = 0; i < kMaxFingers; ++i) {
    if (!s.fingerUsed[i]) {
      s.fingerUsed[i] = true;
      s.fingers[i] = id;
      return i;
    }
  }
  return -1;
}

int MouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton - 1;
  }
}

void SetPaused(bool paused) {
  State& s = state();
  if (s.paused == paused) return;
  s.paused = paused;
  if (Engine* e = Engine::Current()) e->ApplicationPause(paused);
}

void OnWindowEvent(const SDL_WindowEvent& w) {
  State& s = state();
  switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int pw = w.data1, ph = w.data2;
      if (s.window) SDL_GL_GetDrawableSize(s.window, &pw, &ph);
      if (pw > 0 && ph > 0 && (pw != s.width || ph != s.height)) {
        std::string error;
        if (!CreateTarget(pw, ph, &error)) Log::Error("window: " + error);
      }
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED: SetPaused(true); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED: SetPaused(false); break;
    case SDL_WINDOWEVENT_CLOSE:
      if (Engine* e = Engine::Current()) e->Quit(0);
      break;
    default: break;
  }
}

void OnEvent(const SDL_Event& e) {
  State& s = state();
  const bool imguiMouse = s.imgui && ImGui::GetIO().WantCaptureMouse;
  const bool imguiKeys = s.imgui && ImGui::GetIO().WantCaptureKeyboard;
  InputEvent in;
  switch (e.type) {
    case SDL_QUIT:
      if (Engine* engine = Engine::Current()) engine->Quit(0);
      return;
    case SDL_WINDOWEVENT: OnWindowEvent(e.window); return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events; their mouse copies would count twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      // A press over an ImGui window (the console) is the console's; a release
      // always goes through so that no button stays held.
      if (imguiMouse && e.type == SDL_MOUSEBUTTONDOWN) return;
      in.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::PointerDown : InputEventKind::PointerUp;
      in.button = MouseButton(e.button.button);
      in.position = ToPixels(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      in.kind = InputEventKind::PointerMove;
      in.position = ToPixels(e.motion.x, e.motion.y);
      break;
    case SDL_FINGERDOWN: {
      // A finger put down on the console is the console's (ImGui hears its
      // mouse copy); its moves and lift then find no slot and are dropped.
      if (imguiMouse) return;
      int slot = FingerSlot(e.tfinger.fingerId, true);
      if (slot < 0) return;  // more fingers than anyone plays with
      in.kind = InputEventKind::TouchBegin;
      in.finger = slot;
      in.position = FingerToPixels(e.tfinger.x, e.tfinger.y);
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int slot = FingerSlot(e.tfinger.fingerId, false);
      if (slot < 0) return;
      in.kind = e.type == SDL_FINGERUP ? InputEventKind::TouchEnd : InputEventKind::TouchMove;
      in.finger = slot;
      in.position = FingerToPixels(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERUP) s.fingerUsed[slot] = false;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return;
      in.key = KeyOf(e.key.keysym.sym);
      if (in.key == Key::None) return;
      if (in.key == Key::F11 && e.type == SDL_KEYDOWN) Window::SetFullscreen(!s.fullscreen);
      if (imguiKeys && e.type == SDL_KEYDOWN) return;
      in.kind = e.type == SDL_KEYDOWN ? InputEventKind::KeyDown : InputEventKind::KeyUp;
      break;
    }
    default: return;
  }
  InputService::Push(in);
}

// --- Offscreen context ---------------------------------------------------------

// The EGL display stays initialised for the life of the process: Mesa unloads
// its driver on eglTerminate and leaves memory behind, and opening the next
// target is quicker without reloading it. Engines on other threads share it.
EGLDisplay g_eglDisplay = EGL_NO_DISPLAY;
std::mutex g_eglDisplayMutex;

EGLDisplay InitialisedDisplay() {
  std::lock_guard lock(g_eglDisplayMutex);
  if (g_eglDisplay != EGL_NO_DISPLAY) return g_eglDisplay;
  EGLint major = 0, minor = 0;
  // Mesa's surfaceless platform needs no display server at all; the default
  // display is the fallback for drivers without it.
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return g_eglDisplay = d;
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return g_eglDisplay = d;
  return EGL_NO_DISPLAY;
}

bool StartEgl(std::string* error) {
  State& s = state();
  s.display = InitialisedDisplay();
  if (s.display == EGL_NO_DISPLAY) return Fail(error, "EGL cannot start (is Mesa's libegl-mesa0 installed?)");
  if (!eglBindAPI(EGL_OPENGL_API)) return Fail(error, "EGL offers no desktop OpenGL");
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(s.display, configAttribs, &config, 1, &count);
  const EGLint contextAttribs[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  s.context = eglCreateContext(s.display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
  if (s.context == EGL_NO_CONTEXT) return Fail(error, "EGL cannot make an OpenGL 3.3 core context");
  // Drawing goes to our own framebuffer; a surface is needed only by drivers
  // that cannot make a context current without one.
  if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    if (count > 0) s.surface = eglCreatePbufferSurface(s.display, config, pbufferAttribs);
    if (s.surface == EGL_NO_SURFACE || !eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
      return Fail(error, "EGL cannot make its context current");
    }
  }
  return true;
}

void StopEgl() {
  State& s = state();
  if (s.display == EGL_NO_DISPLAY) return;
  eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
  if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
  eglReleaseThread();
  s.display = EGL_NO_DISPLAY;
  s.context = EGL_NO_CONTEXT;
  s.surface = EGL_NO_SURFACE;
}

}  // namespace

namespace Window {

bool Open(const WindowOptions& options, std::string* error) {
  State& s = state();
  if (s.open) return Fail(error, "a window is already open");
  // SDL2 is opened here, not at exec (detail/SdlLibrary.h).
  if (std::string why; !detail::LoadSdl(&why)) return Fail(error, why);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return Fail(error, std::string("SDL cannot start its video: ") + SDL_GetError());
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene's depth is in our own framebuffer
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(1, options.width), std::max(1, options.height), flags);
  if (!s.window) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return Fail(error, "SDL cannot open a window: " + why);
  }
  s.glContext = SDL_GL_CreateContext(s.window);
  if (!s.glContext) {
    std::string why = SDL_GetError();
    Window::Close();
    return Fail(error, "SDL cannot make an OpenGL 3.3 core context: " + why);
  }
  SDL_GL_MakeCurrent(s.window, s.glContext);
  // Adaptive sync first, plain vsync if the driver has no late swaps.
  if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  s.fullscreen = options.fullscreen;
  s.paused = false;
  s.fingerUsed.fill(false);
  int pw = 0, ph = 0;
  SDL_GL_GetDrawableSize(s.window, &pw, &ph);
  return FinishOpen(pw, ph, true, error);
}

bool OpenOffscreen(int width, int height, std::string* error) {
  State& s = state();
  if (s.open) return Fail(error, "a window is already open");
  if (width < 1 || height < 1) return Fail(error, "an offscreen target needs a size of at least 1x1");
  if (!StartEgl(error)) {
    StopEgl();
    return false;
  }
  s.offscreen = true;
  return FinishOpen(width, height, false, error);
}

bool IsOpen() { return state().open; }
bool IsOffscreen() { return state().open && state().offscreen; }
unsigned Framebuffer() { return state().framebuffer; }

void PumpEvents() {
  State& s = state();
  if (!s.open || s.offscreen) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

void HandleEvent(const SDL_Event& e) {
  State& s = state();
  if (!s.open) return;
  if (s.imguiSdl) ImGui_ImplSDL2_ProcessEvent(&e);
  OnEvent(e);
}

void Present() {
  State& s = state();
  if (!s.open) return;
  if (s.offscreen) {
    // Nothing shows the frame; finishing it keeps frame times honest and the
    // driver's queue short.
    glFinish();
    NoteFirstSceneFrame();
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  SDL_GL_SwapWindow(s.window);
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  NoteFirstSceneFrame();
}

void SetFullscreen(bool fullscreen) {
  State& s = state();
  if (!s.window || s.fullscreen == fullscreen) return;
  if (SDL_SetWindowFullscreen(s.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("window: cannot switch fullscreen: ") + SDL_GetError());
    return;
  }
  s.fullscreen = fullscreen;
}

bool IsFullscreen() { return state().fullscreen; }

bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string* error) {
  State& s = state();
  if (!s.open) return Fail(error, "no window is open");
  width = s.width;
  height = s.height;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  rgba.resize(row * static_cast<std::size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  // GL's first row is the bottom one; images start at the top.
  std::vector<std::uint8_t> swap(row);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* top = rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* bottom = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::copy_n(top, row, swap.data());
    std::copy_n(bottom, row, top);
    std::copy_n(swap.data(), row, bottom);
  }
  return true;
}

bool SaveScreenshot(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h, error)) return false;
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    return Fail(error, "cannot write the screenshot '" + path + "'");
  }
  return true;
}

void Close() {
  State& s = state();
  if (s.open) {
    // The renderer's objects live in this context: free them while it is current.
    if (Engine* e = Engine::Current()) {
      if (RenderSystem* r = e->FindSystem<RenderSystem>()) r->ReleaseGpu();
    }
  }
  StopImGui();
  if (s.display != EGL_NO_DISPLAY || s.glContext) DestroyTarget();
  s.open = false;
  s.width = s.height = 0;
  if (s.glContext) {
    SDL_GL_DeleteContext(s.glContext);
    s.glContext = nullptr;
  }
  if (s.window) {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  StopEgl();
  s.offscreen = false;
  s.fullscreen = false;
  s.paused = false;
  s.sceneFramePresented = false;
}

}  // namespace Window
}  // namespace cd
