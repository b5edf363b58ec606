// The front end over SDL2 (Frontend.h), with ImGui's SDL backend. The only
// file of the game that calls SDL.

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <mutex>

#include "platform/frontend/Frontend.h"
#include "platform/frontend/detail/FrontendModule.h"
#include "platform/frontend/detail/SdlEvents.h"

namespace cd::detail {
namespace {

constexpr Uint32 kWindowSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// The result is false in each case, so a failing method can store its message and leave in one
// statement. A null error drops the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// What the device's callback hands on to.
struct AudioClient {
  AudioCallback callback = nullptr;
  void* user = nullptr;
};

// SDL runs this on its audio thread and gives the buffer's size in bytes, while the callback takes
// a count of 16-bit samples: 1024 bytes are 512 samples.
void AudioTrampoline(void* client, Uint8* stream, int bytes) {
  auto* c = static_cast<AudioClient*>(client);
  c->callback(c->user, reinterpret_cast<std::int16_t*>(stream), bytes / static_cast<int>(sizeof(std::int16_t)));
}

// Holds at most one window but may hold several sound devices. The window and ImGui methods take
// no lock; the device list is guarded by audioMutex_. LoadWav touches no member, so it needs
// neither a window nor a device.
class SdlFrontend final : public Frontend {
 public:
  bool OpenWindow(const WindowOptions& options, std::string* error) override {
    if (window_) return Fail(error, "a window is already open");
    // SDL counts the starts of a subsystem, so this one is paired with one SDL_QuitSubSystem:
    // below when the window fails, otherwise in CloseWindow.
    if (SDL_InitSubSystem(kWindowSystems) != 0) {
      return Fail(error, std::string("SDL cannot start its video: ") + SDL_GetError());
    }
#ifdef __EMSCRIPTEN__
    // The page's WebGL2 context is OpenGL ES 3.0 (platform/render/detail/GlDialect.h).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL reads these attributes, like the version and profile above, when it creates the window
    // and the context, so they have to be set before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene's depth is in the engine's own framebuffer
    // High DPI lets the drawable have more pixels than the window has units, which is why
    // WindowSize and DrawableSize can differ.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options.width), std::max(1, options.height), flags);
    if (!window_) {
      // The message is copied first, because the cleanup calls SDL again and may replace the text.
      std::string why = SDL_GetError();
      SDL_QuitSubSystem(kWindowSystems);
      return Fail(error, "SDL cannot open a window: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      std::string why = SDL_GetError();
      // The window is already open here, so CloseWindow undoes it along with the subsystem start;
      // its null check lets it run without a context.
      CloseWindow();
      return Fail(error, "SDL cannot make an OpenGL 3.3 core context: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Adaptive sync first, plain vsync if the driver has no late swaps.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // A refused swap interval does not make OpenWindow fail.
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    return true;
  }

  void CloseWindow() override {
    // The order matters: the ImGui backend uses the window and context, and the context goes
    // before its window. The early return keeps a second call from giving back a subsystem start
    // it does not hold.
    StopImGui();
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (!window_) return;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(kWindowSystems);
  }

  void WindowSize(int& width, int& height) override {
    // Without a window, width and height keep the caller's values.
    if (window_) SDL_GetWindowSize(window_, &width, &height);
  }

  void DrawableSize(int& width, int& height) override {
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
  }

  bool PollEvent(FrontendEvent& event) override {
    if (!window_) return false;
    SDL_Event e;
    // Passes over events the engine does not hear, so false means the queue is empty, not that one
    // event was ignored. ImGui is handed those events as well.
    while (SDL_PollEvent(&e)) {
      if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
      if (!TranslateEvent(e, event)) continue;
      if (event.type == FrontendEvent::Type::Resized) DrawableSize(event.width, event.height);
      return true;
    }
    return false;
  }

  void SwapWindow() override {
    if (window_) SDL_GL_SwapWindow(window_);
  }

  bool SetFullscreen(bool fullscreen, std::string* error) override {
    if (!window_) return Fail(error, "no window is open");
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      return Fail(error, SDL_GetError());
    }
    return true;
  }

  bool StartImGui() override {
    // A second call returns true without starting the backend again. Without a window the flag is
    // false, since CloseWindow clears it.
    if (!window_ || imgui_) return imgui_;
    imgui_ = ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    return imgui_;
  }

  void ImGuiNewFrame() override {
    if (imgui_) ImGui_ImplSDL2_NewFrame();
  }

  void StopImGui() override {
    if (imgui_) ImGui_ImplSDL2_Shutdown();
    imgui_ = false;
  }

  std::uint32_t OpenAudio(int rate, int bufferSamples, AudioCallback callback, void* user,
                          std::string* error) override {
    // Each open device holds one start of the audio subsystem, given back on the failure below or
    // in CloseAudio. SDL gives no opened device the id 0, so 0 can stand for failure.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Fail(error, SDL_GetError());
      return 0;
    }
    // The client outlives the device: CloseAudio frees it once SDL's thread
    // can no longer call it.
    auto* client = new AudioClient{callback, user};
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(bufferSamples);
    want.callback = &AudioTrampoline;
    want.userdata = client;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the hardware wants, so the mixer
    // always works at one rate and format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      Fail(error, SDL_GetError());
      delete client;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return 0;
    }
    {
      std::lock_guard lock(audioMutex_);
      clients_.push_back({device, client});
    }
    // SDL opens a device paused; its callback starts here, once CloseAudio can find the device in
    // the list.
    SDL_PauseAudioDevice(device, 0);
    return device;
  }

  void CloseAudio(std::uint32_t device) override {
    std::lock_guard lock(audioMutex_);
    auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& c) { return c.first == device; });
    // An id that is not listed, such as 0 or a device already closed, changes nothing, so the
    // subsystem's count stays level.
    if (it == clients_.end()) return;
    SDL_CloseAudioDevice(device);
    delete it->second;
    clients_.erase(it);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Turns the file into mono 16-bit samples at the given rate. The caller's samples are written
  // after the last step that can report an error, so a false return leaves them as they were.
  bool LoadWav(const std::string& path, int rate, std::vector<std::int16_t>& samples, std::string* error) override {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) return Fail(error, SDL_GetError());
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, rate) < 0) {
      SDL_FreeWAV(buffer);
      return Fail(error, SDL_GetError());
    }
    // SDL_ConvertAudio works in place and may need len_mult times the input's length on the way,
    // so the buffer is sized for that and not for the result.
    std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::copy_n(buffer, length, work.begin());
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return Fail(error, SDL_GetError());
    // len_cvt is filled in by the conversion; a file already in the wanted format skips it, and
    // len is the size. 2000 bytes give 1000 samples.
    int bytes = cvt.needed ? cvt.len_cvt : cvt.len;
    samples.resize(static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    std::copy_n(work.data(), samples.size() * sizeof(std::int16_t), reinterpret_cast<Uint8*>(samples.data()));
    return true;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool imgui_ = false;
  // Engines on several threads may each have a sound device.
  std::mutex audioMutex_;
  // Owns each client from OpenAudio until CloseAudio deletes it.
  std::vector<std::pair<SDL_AudioDeviceID, AudioClient*>> clients_;
};

}  // namespace
}  // namespace cd::detail

// C linkage lets this be looked up by its plain name. A different version gets null before the
// object is made; otherwise each call returns the same object, which the caller must not delete.
extern "C" __attribute__((visibility("default"))) cd::Frontend* citydash_frontend_create(int version) {
  if (version != cd::detail::kFrontendVersion) return nullptr;
  // Made on first call and kept for the process, as SDL's own state is.
  static cd::detail::SdlFrontend frontend;
  return &frontend;
}
