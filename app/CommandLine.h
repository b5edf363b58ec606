#pragma once
// The command line of citydash: play (windowed, offscreen or headless) or
// check the game's data.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cd::app {

class ReplayPlan;

struct Options {
  bool headless = false;
  bool offscreen = false;
  bool autoplay = false;
  std::string scene;         // "" = build index 0
  std::optional<int> level;  // --level N: start the race at this level
  long long frames = -1;     // -1 = until the game ends (headless: a cap applies)
  float dt = 1.0f / 60.0f;
  bool dtGiven = false;
  std::string inputFile;
  std::string recordFile;
  std::string traceFile;
  std::vector<std::string> watch;
  std::string dataDir;
  std::string assetsDir;
  std::string screenshot;
  long long atFrame = -1;
  long long benchFrames = 0;
  std::string safeArea;  // "x,y,w,h" in pixels
  int width = 1280;
  int height = 720;
  bool quiet = false;
  // --verbose: standard error also shows the level scripts' debug lines.
  bool verbose = false;
  // --dev: the developer controls are out from the start (DeveloperMode.h).
  bool dev = false;
  std::string audio = "auto";  // auto: sound in a window only; on; off
  std::string ads;             // simulated | offline; "" = the settings' choice
  std::optional<float> adFill;
  std::optional<float> adLatency;
  std::vector<std::string> adFail;  // load, show
  // The autopilot's steering noise (see Autopilot.h) and its seed.
  float autopilotNoise = 0.0f;
  std::uint64_t autopilotSeed = 0;
  // --watch-assets / --no-watch-assets; unset: see WatchAssets().
  std::optional<bool> watchAssets;
  // --ghost: headless and offscreen runs show the best run's ghost as a window
  // does (the settings panel's switch decides); without it they show none.
  bool ghost = false;

  // `citydash check [FILE...]`
  bool check = false;
  std::vector<std::string> checkFiles;

  // `citydash replay FILE`: plays a race recording back.
  bool replayCommand = false;
  std::string replayFile;
  // Set by the replay command for the session that plays it.
  std::shared_ptr<ReplayPlan> replay;

  // `citydash race`: headless autopilot races, many at once.
  bool race = false;
  std::vector<int> raceLevels{1};
  int raceRuns = 20;    // per level
  int raceThreads = 0;  // 0: one per core
  std::uint64_t raceSeed = 1;
  float raceNoise = 0.3f;
};

struct ParseResult {
  std::optional<Options> options;  // empty: exit with `status` after printing `message`
  int status = 0;
  std::string message;
};

ParseResult ParseCommandLine(int argc, char** argv);

/// Whether this build watches the data files of a windowed game by default
/// (a debug build does).
bool WatchAssetsByDefault();
/// Whether a run with these options reloads the scene when its files change:
/// as asked, else by default in a window only, so headless and offscreen runs
/// stay exactly as they were.
bool WatchAssets(const Options& options);

}  // namespace cd::app
