#include "app/Game.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

#include "app/AdsSetup.h"
#include "app/Autopilot.h"
#include "app/Checker.h"
#include "app/DataPaths.h"
#include "app/HotReload.h"
#include "app/RaceReport.h"
#include "app/ReplayCommand.h"
#include "app/SessionRecorder.h"
#include "debugpanel/DeveloperMode.h"
#include "gamestate/BestTimes.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/audio/Audio.h"
#include "platform/console/Console.h"
#include "platform/core/CrashReport.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Quoted.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/Trace.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/FrameStats.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/timers/Timers.h"
#include "replay/GhostSystem.h"
#include "replay/RaceRecording.h"

namespace cd::app {
namespace {

// Headless runs without a frame count stop after this many frames at the
// latest (ten minutes at the default frame time), so a stuck run still ends,
// and ends as a failure when no race result appeared.
constexpr long long kHeadlessFrameCap = 60LL * 60 * 10;
// A windowed frame longer than this (a debugger stop, a dragged window) is
// counted as this long, so the game does not leap.
constexpr float kMaxWindowedDt = 0.1f;

int Fail(const std::string& reason, int status = 2) {
  std::fprintf(stderr, "citydash: %s\n", Printable(reason).c_str());
  return status;
}

bool ParseSafeArea(const std::string& text, Rect& out) {
  std::istringstream in(text);
  char c1 = 0, c2 = 0, c3 = 0;
  if (!(in >> out.x >> c1 >> out.y >> c2 >> out.width >> c3 >> out.height)) return false;
  std::string rest;
  in >> rest;
  return c1 == ',' && c2 == ',' && c3 == ',' && rest.empty() && out.width > 0 && out.height > 0 && out.x >= 0 &&
         out.y >= 0;
}

enum class Mode { Headless, Offscreen, Windowed };

// For the length of a session: a crash leaves a report in the data folder,
// and a report left by the previous run is mentioned once.
struct WatchForCrashes {
  WatchForCrashes() {
    std::string previous = CrashReport::TakePrevious(Settings::Folder());
    if (!previous.empty()) Log::Warning(previous);
    CrashReport::Install(Settings::Folder());
  }
  ~WatchForCrashes() { CrashReport::Uninstall(); }
  WatchForCrashes(const WatchForCrashes&) = delete;
  WatchForCrashes& operator=(const WatchForCrashes&) = delete;
};

// A session lives on the heap, owned by its frame loop's steps: in the browser
// the loop outlives the call that started it (platform/core/MainLoop.h).
class Session : public std::enable_shared_from_this<Session> {
 public:
  // A replay reports the race it ends with, which may be a session's later one.
  Session(const Options& o, RaceRecord* record) : o_(o), record_(record), report_(o.replay != nullptr) {}

  int Run() {
    Mode mode = o_.headless ? Mode::Headless : (o_.offscreen ? Mode::Offscreen : Mode::Windowed);
    mode_ = mode;
    // First the engine: the log, the trace and the screen are its own.
    engine_ = std::make_unique<Engine>(o_.assetsDir);
    Engine& engine = *engine_;
    Log::SetEchoToStderr(!o_.quiet);
    Log::SetEchoDebug(o_.verbose);
    if (o_.dev) DeveloperMode::Set(true);
    if (record_)
      Log::Subscribe([this](const std::string& msg, const std::string&, LogType type) { NoteLog(msg, type); });
    if (!o_.traceFile.empty()) {
      std::string error;
      if (!Trace::Open(o_.traceFile, &error)) return Fail(error);
    }
    Screen::SetSize(o_.width, o_.height);
    if (!o_.safeArea.empty()) {
      Rect area;
      if (!ParseSafeArea(o_.safeArea, area))
        return Fail("--safe-area expects X,Y,W,H in pixels, got '" + o_.safeArea + "'");
      Screen::SetSafeArea(area);
    }
    SceneLoader::Install();
    Timers::Install();
    engine.SetWatched(o_.watch);
    try {
      engine.scenes().LoadBuildList();
    } catch (const EngineError& e) {
      return Fail(e.what());
    }
    if (std::string problem = BuildListProblem(engine.scenes().buildList()); !problem.empty()) return Fail(problem);
    if (!o_.dataDir.empty()) Settings::SetFolder(o_.dataDir);
    // Normal runs are recorded; batch races, benchmarks and replays are not.
    if (!record_ && !o_.replay && o_.benchFrames == 0) {
      recorder_ = std::make_unique<SessionRecorder>(o_, o_.dataDir);
      recorder_->NoteSettings();
    }
    // A window shows the best run's ghost; a headless or offscreen run only
    // when asked, so that it stays what it was.
    if (mode == Mode::Windowed || o_.ghost) {
      engine.System<replay::GhostSystem>().SetSource(
          [](int level, std::string& reason) -> std::optional<replay::GhostTrack> {
            // The ghost is the run of the kept best time: resetting the best
            // times puts their ghosts away too.
            reason.clear();
            if (!BestTimes::Of(level)) return std::nullopt;
            return replay::LoadBestGhost("", level, reason);
          });
    }
    crashes_.emplace();
    Console::Install();
    ConfigureSessionAds(engine, mode);
    if (int status = ConnectInput(); status != 0) return status;
    if (recorder_) recorder_->Connect();
    if (int status = OpenDisplay(mode); status != 0) return status;
    OpenAudio(mode);
    try {
      StartScenes(engine.scenes());
    } catch (const EngineError& e) {
      Window::Close();
      return Fail(e.what());
    }
    if (int status = CheckReplayData(); status != 0) {
      Window::Close();
      return status;
    }
    // After the first scenes: a file broken at start-up still stops the game.
    if (WatchAssets(o_)) engine.System<HotReload>();
    return mode == Mode::Windowed ? RunWindowed(engine) : RunFixed(engine, mode);
  }

 private:
  // Every start goes through the boot scene, which makes the game state that
  // every level needs; a scene named with --scene then replaces it (before
  // the boot scene's own loader ever starts), at the level asked for.
  void StartScenes(SceneManager& scenes) {
    const std::string& boot = scenes.buildList().front();
    if (!o_.scene.empty() && scenes.BuildIndexOf(o_.scene) < 0) {
      throw SceneNotFoundError("scene '" + o_.scene + "' is not in the build list");
    }
    scenes.LoadNow(boot);
    if (o_.level && GameManager::Instance) GameManager::Instance->setLevelNumber(*o_.level);
    if (!o_.scene.empty() && o_.scene != boot) scenes.LoadNow(o_.scene);
  }

  // A replay's ads run as the recorded run's did, and always on game time:
  // a window's wall-clock answers could not come at the recorded frames.
  void ConfigureSessionAds(Engine& engine, Mode mode) {
    if (!o_.replay) return ConfigureAds(o_, engine, mode == Mode::Windowed);
    Options recorded = o_;
    recorded.headless = o_.replay->recording().mode == "headless";
    ConfigureAds(recorded, engine, false);
  }

  // A replay runs on the data its race ran on, or not at all.
  int CheckReplayData() {
    std::string reason;
    if (o_.replay && !o_.replay->CheckData(reason)) return Fail(reason);
    return 0;
  }

  // Only the level scene knows how many levels there are: a --level past
  // them would leave a scene without a track, waiting for ever.
  int CheckLevelExists() {
    if (levelChecked_ || !o_.level || !GameAssets::Instance) return 0;
    levelChecked_ = true;
    const int levels = static_cast<int>(GameAssets::Instance->Levels().size());
    if (*o_.level <= levels) return 0;
    return Fail("--level " + std::to_string(*o_.level) + ": the game has levels 1 to " + std::to_string(levels));
  }

  float FixedFrameTime() { return o_.replay ? o_.replay->NextFrameTime() : o_.dt; }

  void NoteLog(const std::string& msg, LogType type) {
    if (type != LogType::Error && type != LogType::Exception && type != LogType::Assert) return;
    if (record_->errors++ == 0) record_->firstError = msg;
  }

  int ConnectInput() {
    if (o_.replay) {
      std::vector<std::string> errors;
      auto script = o_.replay->Input(errors);
      if (!script) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
      }
      InputService::AddSource(std::move(script));
      InputService::IgnorePushed(true);
    }
    if (!o_.inputFile.empty()) {
      std::vector<std::string> errors;
      auto script = ScriptedInput::Load(o_.inputFile, errors);
      if (!script) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
      }
      InputService::AddSource(std::move(script));
    }
    if (o_.autoplay) InputService::AddSource(std::make_unique<Autopilot>(o_.autopilotSeed, o_.autopilotNoise));
    if (!o_.recordFile.empty()) {
      std::string error;
      if (!RecordToFile(o_.recordFile, &error)) return Fail(error, 1);
    }
    return 0;
  }

  int OpenDisplay(Mode mode) {
    std::string error;
    if (mode == Mode::Offscreen && !Window::OpenOffscreen(o_.width, o_.height, &error)) {
      return Fail("cannot render offscreen: " + error, 1);
    }
    if (mode == Mode::Windowed) {
      WindowOptions w;
      w.width = o_.width;
      w.height = o_.height;
      if (!Window::Open(w, &error)) return Fail("cannot open a window: " + error + " (try --headless)", 1);
    }
    return 0;
  }

  // Sound plays in a window; headless and offscreen runs stay silent unless
  // asked, and then follow game time so their output repeats exactly.
  void OpenAudio(Mode mode) {
    bool on = o_.audio == "on" || (o_.audio == "auto" && mode == Mode::Windowed);
    if (!on) return;
    Audio::SetSoundFolder(DefaultSoundsDir());
    std::string error;
    if (!Audio::Open(mode == Mode::Windowed ? AudioOutput::Device : AudioOutput::Lockstep, &error)) {
      Log::Warning("no sound: " + error);
    }
  }

  // Headless and offscreen: a fixed frame time, so runs repeat exactly.
  // The loops are written as one frame's step and a finish, which the main
  // loop drives (a browser's page runs them from its own loop).
  int RunFixed(Engine& engine, Mode mode) {
    long long frames = o_.frames >= 0 ? o_.frames : kHeadlessFrameCap;
    if (o_.benchFrames > 0) frames = o_.benchFrames;
    MainLoopSteps steps;
    steps.paced = false;
    steps.frame = [this, self = shared_from_this(), &engine, mode, frames, i = 0LL]() mutable {
      ++i;
      if (i > frames || engine.quitRequested() || (o_.replay && o_.replay->Over())) return false;
      auto start = std::chrono::steady_clock::now();
      const Scene* sceneBefore = engine.scenes().active();
      long long allocationsBefore = CountAllocations();
      Window::PumpEvents();
      const float dt = FixedFrameTime();
      engine.Frame(dt);
      if (mode == Mode::Offscreen) Window::Present();
      FrameCost cost;
      if (record_) cost = MeasureFrame(start, allocationsBefore, sceneBefore != engine.scenes().active());
      RecordFrameTime(start);
      if (recorder_) recorder_->AfterFrame(dt);
      if (o_.replay) o_.replay->AfterFrame(dt);
      if ((failed_ = AfterFrame(engine, i)) != 0) return false;
      // After the race report has seen the frame: it knows the tap and the result.
      if (record_) NoteFrame(cost);
      return true;
    };
    steps.finish = [this, self = shared_from_this(), &engine] {
      if (failed_ != 0) return Close(failed_);
      if (o_.frames < 0 && o_.benchFrames == 0 && !engine.quitRequested() && !report_.finished()) {
        return Close(StuckRun(engine));
      }
      return Close(Finish(engine));
    };
    return RunMainLoop(std::move(steps));
  }

  // The frame cap ended a run that never showed a race result: a failure,
  // never a quiet exit 0 that a batch of races would count as fine.
  int StuckRun(Engine& engine) {
    const std::string reason = "no race result after " + std::to_string(kHeadlessFrameCap) +
                               " frames (the most a run without --frames goes on for)";
    Finish(engine);
    if (record_) {
      if (record_->firstError.empty() || record_->firstError == engine.exitReason()) record_->firstError = reason;
      return 1;
    }
    return Fail(reason, 1);
  }

  int RunWindowed(Engine& engine) {
    auto last = std::chrono::steady_clock::now();
    long long frames = o_.benchFrames > 0 ? o_.benchFrames : o_.frames;
    MainLoopSteps steps;
    steps.frame = [this, self = shared_from_this(), &engine, last, frames, i = 0LL]() mutable {
      ++i;
      if ((frames >= 0 && i > frames) || engine.quitRequested() || (o_.replay && o_.replay->Over())) return false;
      auto now = std::chrono::steady_clock::now();
      float dt = std::min(std::chrono::duration<float>(now - last).count(), kMaxWindowedDt);
      last = now;
      Window::PumpEvents();
      // As on a phone, game time stands still while a full-screen ad is up.
      const float frameDt =
          o_.replay ? o_.replay->NextFrameTime() : (i == 1 ? o_.dt : (AdSdk::FullScreenAdShowing() ? 0.0f : dt));
      engine.Frame(frameDt);
      Window::Present();
      RecordFrameTime(now);
      if (recorder_) recorder_->AfterFrame(frameDt);
      if (o_.replay) o_.replay->AfterFrame(frameDt);
      return (failed_ = AfterFrame(engine, i)) == 0;
    };
    steps.finish = [this, self = shared_from_this(), &engine] {
      return Close(failed_ != 0 ? failed_ : Finish(engine));
    };
    return RunMainLoop(std::move(steps));
  }

  // After the last frame: the sound and the display go, and a race record
  // learns how many levels there were.
  int Close(int status) {
    Audio::Close();
    Window::Close();
    if (record_ && GameAssets::Instance) record_->levelCount = static_cast<int>(GameAssets::Instance->Levels().size());
    return status;
  }

  long long CountAllocations() const { return record_ && record_->allocationCount ? record_->allocationCount() : 0; }

  struct FrameCost {
    double seconds = 0.0;
    long long allocations = 0;
    bool loadedScene = false;
  };

  FrameCost MeasureFrame(std::chrono::steady_clock::time_point frameStart, long long allocationsBefore,
                         bool loadedScene) const {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count(),
            CountAllocations() - allocationsBefore, loadedScene};
  }

  // The frames before the tap run each scene's Start; the result frame saves
  // the best time. Both may allocate and are counted on their own, so that a
  // race frame's count means the race itself.
  void NoteFrame(const FrameCost& cost) {
    const auto [seconds, allocations, loadedScene] = cost;
    if (loadedScene) {
      ++record_->loadFrames;
      record_->loadSeconds += seconds;
      resultFrameSeen_ = false;
      return;
    }
    if (!report_.started()) {
      ++record_->startupFrames;
      record_->startupAllocations += allocations;
      return;
    }
    if (report_.finished() && !resultFrameSeen_) {
      resultFrameSeen_ = true;
      record_->resultAllocations += allocations;
      return;
    }
    ++record_->raceFrames;
    record_->raceSeconds += seconds;
    record_->raceAllocations += allocations;
    if (allocations > 0) ++record_->framesThatAllocated;
  }

  // Whole-frame times, kept only when asked for: a long session keeps nothing.
  void RecordFrameTime(std::chrono::steady_clock::time_point frameStart) {
    if (o_.benchFrames > 0)
      stats_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count());
  }

  int AfterFrame(Engine& engine, long long frame) {
    if (int status = CheckReplayData(); status != 0) return status;
    if (int status = CheckLevelExists(); status != 0) return status;
    if (auto outcome = report_.Update()) {
      if (record_) {
        record_->outcome = outcome;
      } else {
        std::printf("%s\n", RaceReport::Format(*outcome).c_str());
        std::fflush(stdout);
      }
      // A headless race ends with its result unless a frame count was asked for.
      if (o_.headless && o_.frames < 0 && o_.benchFrames == 0) engine.Quit(0);
    }
    if (!o_.screenshot.empty() && frame == o_.atFrame) {
      std::string error;
      if (!Window::SaveScreenshot(o_.screenshot, &error)) return Fail("cannot write the screenshot: " + error, 1);
      // An offscreen shot is the whole job unless a frame count says otherwise.
      if (mode_ != Mode::Windowed && o_.frames < 0 && o_.benchFrames == 0) engine.Quit(0);
    }
    return 0;
  }

  int Finish(Engine& engine) {
    if (o_.benchFrames > 0) {
      std::printf("%s", stats_.Report().c_str());
      if (const RenderSystem* r = engine.FindSystem<RenderSystem>(); r && r->stats().drewScene) {
        std::printf("  draws: %d for %d meshes", r->stats().drawCalls, r->stats().meshes);
      }
      std::printf("\n");
    }
    if (record_) {
      if (record_->firstError.empty()) record_->firstError = engine.exitReason();
      return engine.exitStatus();
    }
    // A quiet run still owes the reason it failed; the log kept it to itself.
    if (engine.exitStatus() != 0 && !engine.exitReason().empty() && !Log::EchoToStderr()) {
      std::fprintf(stderr, "citydash: %s\n", engine.exitReason().c_str());
    }
    if (mode_ != Mode::Windowed && Log::CallbackErrorCount() > 0) {
      std::fprintf(stderr, "citydash: %lld callback error%s in this run (%zu distinct; the trace has every one)\n",
                   Log::CallbackErrorCount(), Log::CallbackErrorCount() == 1 ? "" : "s", Log::DistinctCallbackErrors());
    }
    return engine.exitStatus();
  }

  const Options o_;
  RaceRecord* record_;
  std::unique_ptr<SessionRecorder> recorder_;
  bool levelChecked_ = false;
  Mode mode_ = Mode::Headless;
  FrameStats stats_;
  RaceReport report_;
  bool resultFrameSeen_ = false;  // the race's result frame has been counted
  int failed_ = 0;                // the status a frame failed with
  // Last, so that they go first, as they did when the run's stack held them:
  // the crash watch, then the engine, before everything above.
  std::unique_ptr<Engine> engine_;
  std::optional<WatchForCrashes> crashes_;
};

}  // namespace

int RunGame(const Options& o) { return std::make_shared<Session>(o, nullptr)->Run(); }

int RunGame(const Options& o, RaceRecord& record) { return std::make_shared<Session>(o, &record)->Run(); }

}  // namespace cd::app
