#include "platform/render/Window.h"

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
#include "platform/frontend/Frontend.h"
#include "platform/input/InputEvents.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/detail/OverlayRenderer.h"
#include "platform/render/detail/Stb.h"

namespace cd {
namespace {

constexpr const char* kHudFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kHudFontPixels = 32.0f;  // drawn scaled to each label's size
// A finger beyond this many gets no slot, and its events are dropped.
constexpr int kMaxFingers = 10;

struct State {
  bool open = false;
  bool offscreen = false;
  // Windowed: the front end's window.
  Frontend* frontend = nullptr;
  bool fullscreen = false;
  bool paused = false;
  std::array<std::int64_t, kMaxFingers> fingers{};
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
  bool imguiFrontend = false;  // ImGui's platform side is the front end's
  detail::OverlayRenderer overlay;
  bool sceneFramePresented = false;
};

State& state() { return EngineLocal<State>(); }

// Returns false so that a caller can report and leave in one statement. A null error drops the
// message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// --- The render target -------------------------------------------------------

void DestroyTarget() {
  // Needs the context that made the objects to be current. Zeroing the names makes a second call
  // do nothing.
  State& s = state();
  if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
  if (s.colour) glDeleteRenderbuffers(1, &s.colour);
  if (s.depth) glDeleteRenderbuffers(1, &s.depth);
  s.framebuffer = s.colour = s.depth = 0;
}

// Replaces the target and leaves the new framebuffer bound. The old one is deleted first, so the
// two never exist side by side; the recorded size and Screen change only once the new one is
// complete.
bool CreateTarget(int width, int height, std::string* error) {
  State& s = state();
  DestroyTarget();
  // A framebuffer attachment with a zero side is incomplete, so a 0 x 0 request becomes 1 x 1.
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
  // This also catches a size above the driver's limit: glRenderbufferStorage then makes no
  // storage, and the attachment is incomplete.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DestroyTarget();
    return Fail(error,
                "the GL driver cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " framebuffer");
  }
  s.width = width;
  s.height = height;
  // Screen compares this size with its previous one, so going from 720x1280 to 1280x720 here also
  // turns the safe area's cut-outs.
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

// Overlays (the HUD) draw in the target's pixels; ImGui draws in points, and
// on a high-density display (a phone's browser) each point is several pixels.
// Their shapes are drawn, and culled, in pixels, then brought to points.
void DrawOverlays(const State& s, ImVec2 pixelsPerPoint) {
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const bool scaled = pixelsPerPoint.x != 1.0f || pixelsPerPoint.y != 1.0f;
  if (!scaled || pixelsPerPoint.x <= 0.0f || pixelsPerPoint.y <= 0.0f) {
    Overlay::DrawAll(list);
    return;
  }
  const int firstVertex = list->VtxBuffer.Size;
  const int firstCommand = list->CmdBuffer.Size - 1;  // the open command takes the first shapes
  list->PushClipRect({0, 0}, {static_cast<float>(s.width), static_cast<float>(s.height)});
  Overlay::DrawAll(list);
  for (int i = firstVertex; i < list->VtxBuffer.Size; ++i) {
    ImVec2& p = list->VtxBuffer[i].pos;
    p = {p.x / pixelsPerPoint.x, p.y / pixelsPerPoint.y};
  }
  for (int i = std::max(0, firstCommand); i < list->CmdBuffer.Size; ++i) {
    ImVec4& c = list->CmdBuffer[i].ClipRect;
    c = {c.x / pixelsPerPoint.x, c.y / pixelsPerPoint.y, c.z / pixelsPerPoint.x, c.w / pixelsPerPoint.y};
  }
  list->PopClipRect();
}

void OverlayFrame() {
  State& s = state();
  if (!s.imgui) return;
  ImGuiIO& io = ImGui::GetIO();
  if (s.imguiFrontend) {
    s.frontend->ImGuiNewFrame();
  } else {
    io.DisplaySize = ImVec2(static_cast<float>(s.width), static_cast<float>(s.height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
  }
  float dt = Engine::Current() ? Time::unscaledDeltaTime() : 0.0f;
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  ImGui::NewFrame();
  DrawOverlays(s, io.DisplayFramebufferScale);
  ImGui::Render();
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  glViewport(0, 0, s.width, s.height);
  s.overlay.Render(*ImGui::GetDrawData());
}

void StartImGui(bool withFrontend) {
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
  if (withFrontend && !s.frontend->StartImGui()) {
    Log::Warning("window: ImGui's platform backend did not start; the console hears no input");
    withFrontend = false;
  }
  if (!s.overlay.Create()) {
    Log::Warning("window: the overlay renderer did not start; overlays are not drawn");
    if (withFrontend) s.frontend->StopImGui();
    ImGui::DestroyContext();
    return;
  }
  s.imgui = true;
  s.imguiFrontend = withFrontend;
  Overlay::SetHudFont(hud);
  RenderSystem::SetOverlayHook(&OverlayFrame);
}

void StopImGui() {
  State& s = state();
  RenderSystem::SetOverlayHook(nullptr);
  Overlay::SetHudFont(nullptr);
  if (!s.imgui) return;
  s.overlay.Destroy();
  if (s.imguiFrontend) s.frontend->StopImGui();
  ImGui::DestroyContext();
  s.imgui = s.imguiFrontend = false;
}

// Common to both kinds once a context is current.
bool FinishOpen(int width, int height, bool withFrontend, std::string* error) {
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
  StartImGui(withFrontend);
  // The renderer is the engine's; make it now so that the first frame draws.
  if (Engine* e = Engine::Current()) e->System<RenderSystem>();
  return true;
}

// --- Events ------------------------------------------------------------------

// Window coordinates (points, origin top-left) to target pixels, origin
// bottom-left.
Vector2 ToPixels(float x, float y) {
  State& s = state();
  int ww = s.width, wh = s.height;
  if (s.frontend) s.frontend->WindowSize(ww, wh);
  float sx = static_cast<float>(s.width) / static_cast<float>(std::max(1, ww));
  float sy = static_cast<float>(s.height) / static_cast<float>(std::max(1, wh));
  return {x * sx, static_cast<float>(s.height) - y * sy};
}

// SDL gives touches as fractions from 0 to 1 with the origin top-left, so no window size is
// needed: (0.25, 0.25) on 1280x720 becomes (320, 540).
Vector2 FingerToPixels(float nx, float ny) {
  State& s = state();
  return {nx * static_cast<float>(s.width), (1.0f - ny) * static_cast<float>(s.height)};
}

// Small finger numbers in the order fingers went down, reused once lifted.
int FingerSlot(std::int64_t id, bool claim) {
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

// Minimising a window can bring both a lost focus and a minimise event; the engine hears of one
// pause.
void SetPaused(bool paused) {
  State& s = state();
  if (s.paused == paused) return;
  s.paused = paused;
  if (Engine* e = Engine::Current()) e->ApplicationPause(paused);
}

void Resize(int width, int height) {
  State& s = state();
  if (width > 0 && height > 0 && (width != s.width || height != s.height)) {
    std::string error;
    if (!CreateTarget(width, height, &error)) Log::Error("window: " + error);
  }
}

void Quit() {
  if (Engine* e = Engine::Current()) e->Quit(0);
}

void OnEvent(const FrontendEvent& e) {
  using Type = FrontendEvent::Type;
  State& s = state();
  const bool imguiMouse = s.imgui && ImGui::GetIO().WantCaptureMouse;
  const bool imguiKeys = s.imgui && ImGui::GetIO().WantCaptureKeyboard;
  InputEvent in;
  switch (e.type) {
    case Type::Quit: Quit(); return;
    case Type::Resized: Resize(e.width, e.height); return;
    case Type::FocusLost: SetPaused(true); return;
    case Type::FocusGained: SetPaused(false); return;
    case Type::PointerDown:
    case Type::PointerUp:
      // A press over an ImGui window (the console) is the console's; a release
      // always goes through so that no button stays held.
      if (imguiMouse && e.type == Type::PointerDown) return;
      in.kind = e.type == Type::PointerDown ? InputEventKind::PointerDown : InputEventKind::PointerUp;
      in.button = e.button;
      in.position = ToPixels(e.x, e.y);
      break;
    case Type::PointerMove:
      in.kind = InputEventKind::PointerMove;
      in.position = ToPixels(e.x, e.y);
      break;
    case Type::FingerDown: {
      // A finger put down on the console is the console's (ImGui hears its
      // mouse copy); its moves and lift then find no slot and are dropped.
      if (imguiMouse) return;
      int slot = FingerSlot(e.finger, true);
      if (slot < 0) return;  // more fingers than anyone plays with
      in.kind = InputEventKind::TouchBegin;
      in.finger = slot;
      in.position = FingerToPixels(e.x, e.y);
      break;
    }
    case Type::FingerMove:
    case Type::FingerUp: {
      int slot = FingerSlot(e.finger, false);
      if (slot < 0) return;
      in.kind = e.type == Type::FingerUp ? InputEventKind::TouchEnd : InputEventKind::TouchMove;
      in.finger = slot;
      in.position = FingerToPixels(e.x, e.y);
      if (e.type == Type::FingerUp) s.fingerUsed[slot] = false;
      break;
    }
    case Type::KeyDown:
    case Type::KeyUp:
      in.key = e.key;
      if (in.key == Key::F11 && e.type == Type::KeyDown) Window::SetFullscreen(!s.fullscreen);
      if (imguiKeys && e.type == Type::KeyDown) return;
      in.kind = e.type == Type::KeyDown ? InputEventKind::KeyDown : InputEventKind::KeyUp;
      break;
  }
  InputService::Push(in);
}

// --- Offscreen context ---------------------------------------------------------

// The EGL display stays initialised for the life of the process: Mesa unloads
// its driver on eglTerminate and leaves memory behind, and opening the next
// target is quicker without reloading it. Engines on other threads share it.
EGLDisplay g_eglDisplay = EGL_NO_DISPLAY;
// Held through the whole initialisation, so that two threads opening at once do not both
// initialise a display.
std::mutex g_eglDisplayMutex;

EGLDisplay InitialisedDisplay() {
  std::lock_guard lock(g_eglDisplayMutex);
  if (g_eglDisplay != EGL_NO_DISPLAY) return g_eglDisplay;
  EGLint major = 0, minor = 0;
  // Mesa's surfaceless platform needs no display server at all; the default
  // display is the fallback for drivers without it.
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The shared display is stored only after eglInitialize succeeds; after a failure the next
    // call tries again.
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return g_eglDisplay = d;
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return g_eglDisplay = d;
  return EGL_NO_DISPLAY;
}

// On failure this leaves what it has made in State, and the caller must run StopEgl.
bool StartEgl(std::string* error) {
  State& s = state();
  s.display = InitialisedDisplay();
  if (s.display == EGL_NO_DISPLAY) return Fail(error, "EGL cannot start (is Mesa's libegl-mesa0 installed?)");
  // The bound API is per thread and starts as OpenGL ES, so it must be set before the context is
  // created.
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
  // With no matching config the context is made without one, which suits drawing to a framebuffer
  // object. The pbuffer fallback below needs a config and is skipped then.
  s.context = eglCreateContext(s.display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
  if (s.context == EGL_NO_CONTEXT) return Fail(error, "EGL cannot make an OpenGL 3.3 core context");
  // Drawing goes to our own framebuffer; a surface is needed only by drivers
  // that cannot make a context current without one.
  if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
    // Nothing is drawn into this surface, so one pixel is enough.
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    if (count > 0) s.surface = eglCreatePbufferSurface(s.display, config, pbufferAttribs);
    if (s.surface == EGL_NO_SURFACE || !eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
      return Fail(error, "EGL cannot make its context current");
    }
  }
  return true;
}

// Copes with a StartEgl that stopped at any stage. The context is released from the thread first,
// since EGL puts off destroying one that is still current.
void StopEgl() {
  State& s = state();
  if (s.display == EGL_NO_DISPLAY) return;
  eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
  if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
  // Also resets the thread's bound API, which StartEgl binds again at the next opening.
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
  // The front end (and SDL2 with it) is loaded here, not at exec.
  std::string why;
  Frontend* frontend = OpenFrontend(&why);
  if (!frontend) return Fail(error, why);
  if (!frontend->OpenWindow(options, error)) return false;
  s.frontend = frontend;
  s.fullscreen = options.fullscreen;
  s.paused = false;
  s.fingerUsed.fill(false);
  int pw = 0, ph = 0;
  frontend->DrawableSize(pw, ph);
  int points = 0, pointsHigh = 0;
  frontend->WindowSize(points, pointsHigh);
  if (!FinishOpen(pw, ph, true, error)) return false;
  // The safe area came in points, as the window's size did; a high-density
  // display (a phone's browser) has more pixels to each.
  if (points > 0 && pw > 0 && pw != points) Screen::ScaleSafeArea(static_cast<float>(pw) / static_cast<float>(points));
  return true;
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
// Zero while nothing is open. A resize rebuilds the target and the name may change, so callers
// should ask again rather than keep it.
unsigned Framebuffer() { return state().framebuffer; }

void PumpEvents() {
  State& s = state();
  if (!s.open || s.offscreen) return;
  FrontendEvent e;
  while (s.frontend->PollEvent(e)) HandleEvent(e);
}

void HandleEvent(const FrontendEvent& e) {
  if (state().open) OnEvent(e);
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
  s.frontend->SwapWindow();
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  NoteFirstSceneFrame();
}

void SetFullscreen(bool fullscreen) {
  State& s = state();
  if (!s.frontend || s.fullscreen == fullscreen) return;
  if (std::string error; !s.frontend->SetFullscreen(fullscreen, &error)) {
    Log::Warning("window: cannot switch fullscreen: " + error);
    return;
  }
  s.fullscreen = fullscreen;
}

bool IsFullscreen() { return state().fullscreen; }

// Gives tightly packed RGBA rows, top row first, and resizes rgba to fit. If nothing is open the
// outputs are left untouched.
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
  // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
  // places, and row 2 stays.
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
  // ReadPixels has already put the top row first, as the PNG writer expects; the last argument is
  // the bytes from one row to the next.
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
  if (s.display != EGL_NO_DISPLAY || s.frontend) DestroyTarget();
  s.open = false;
  s.width = s.height = 0;
  if (s.frontend) {
    s.frontend->CloseWindow();
    s.frontend = nullptr;
  }
  StopEgl();
  s.offscreen = false;
  s.fullscreen = false;
  s.paused = false;
  s.sceneFramePresented = false;
}

}  // namespace Window
}  // namespace cd
