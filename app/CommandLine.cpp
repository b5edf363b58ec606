/*
 * Turns the arguments into an Options value, or into a message and exit status when there is
 * nothing to run. Each option is bound to a field of one local Options, whose initial values serve
 * as the defaults, and parsing writes through those bindings. What the parser knows but does not
 * store, such as which subcommand was used, is copied over afterwards. The functions at the end
 * settle whether a run reloads its scene when files change.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include "BuildInfo.h"
#include "app/DataPaths.h"

namespace cd::app {

ParseResult ParseCommandLine(int argc, char** argv) {
  // The parser keeps references to these fields, so this object must stay in place until parsing
  // is done.
  Options o;
  CLI::App cli{"citydash: a short-level 3D runner. Drag to steer; the first through the finish wins.", "citydash"};
  cli.set_version_flag("--version", std::string(CITYDASH_VERSION));
  cli.add_flag("--headless", o.headless, "Run without a window, with a fixed frame time");
  cli.add_flag("--offscreen", o.offscreen, "Render without a display (for screenshots)");
  cli.add_flag("--autoplay", o.autoplay, "Let the autopilot play the hero");
  cli.add_option("--scene", o.scene, "Scene to start with (default: build index 0)");
  // Stays empty when not given, which the session tells apart from level 1. The range is only a
  // first bound; the session compares the number with the game's real levels once they are loaded.
  cli.add_option("--level", o.level, "Level number to race (default 1)")->check(CLI::Range(1, 1000));
  // Negative counts are refused, so the field's -1, no limit given, can only come from leaving the
  // option out.
  cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::Range(0LL, 100000000LL));
  // The handle is kept because the value alone cannot tell a given 1/60 from the default.
  auto* dt =
      cli.add_option("--dt", o.dt, "Frame time in seconds (headless default 1/60)")->check(CLI::Range(0.0001f, 1.0f));
  cli.add_option("--input", o.inputFile, "Read input from a script file")->check(CLI::ExistingFile);
  cli.add_option("--record", o.recordFile, "Record the input this run receives to a script file");
  cli.add_option("--trace", o.traceFile, "Write a JSON-lines trace of the run");
  cli.add_option("--watch", o.watch, "Objects whose positions go to the trace each frame")->delimiter(',');
  cli.add_option("--data-dir", o.dataDir,
                 "Folder for saved settings and race recordings (default $XDG_DATA_HOME/citydash)");
  // The default appears only in the help text; without the option the field stays empty.
  cli.add_option("--assets", o.assetsDir, "The assets folder (default: " + DefaultAssetsDir() + ")")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the frame given by --at-frame");
  // Starts at 1 because the session numbers its first frame 1.
  cli.add_option("--at-frame", o.atFrame, "Frame for --screenshot")->check(CLI::Range(1LL, 100000000LL));
  cli.add_option("--bench-frames", o.benchFrames, "Report frame time statistics over N frames")
      ->check(CLI::Range(1LL, 10000000LL));
  // Taken as plain text here; the session parses it and refuses a bad one.
  cli.add_option("--safe-area", o.safeArea, "Safe area x,y,w,h in pixels, to try a phone's cut-outs");
  cli.add_option("--width", o.width, "Window width")->check(CLI::Range(64, 16384));
  cli.add_option("--height", o.height, "Window height")->check(CLI::Range(64, 16384));
  cli.add_flag("--quiet", o.quiet, "Do not echo the game log to standard error");
  cli.add_flag("--verbose", o.verbose, "Also echo the level scripts' debug lines to standard error");
  cli.add_flag("--dev", o.dev, "Show the developer controls from the start (on by default in a debug build)");
  cli.add_option("--audio", o.audio, "Sound: auto (in a window only), on (also headless, in game time), off")
      ->check(CLI::IsMember({"auto", "on", "off"}));
  cli.add_option("--ads", o.ads, "Ad network: simulated or offline")->check(CLI::IsMember({"simulated", "offline"}));
  cli.add_option("--ad-fill", o.adFill, "Share of ad requests that fill, 0 to 1")->check(CLI::Range(0.0f, 1.0f));
  cli.add_option("--ad-latency", o.adLatency, "Seconds the ad network takes to answer")->check(CLI::Range(0.0f, 60.0f));
  cli.add_option("--ad-fail", o.adFail, "Make ads fail to load, to show, or both")
      ->delimiter(',')
      ->check(CLI::IsMember({"load", "show"}));
  cli.add_option("--autopilot-noise", o.autopilotNoise, "Steering noise of the autopilot, 0 (none) to 1")
      ->check(CLI::Range(0.0f, 1.0f));
  cli.add_option("--autopilot-seed", o.autopilotSeed, "Seed of the autopilot's steering noise");
  // A plain bool cannot say "not given", so the flag lands here first and is copied to the
  // optional field only if it was used. The name after the exclamation mark stores false.
  bool watchAssets = false;
  auto* watch = cli.add_flag("--watch-assets,!--no-watch-assets", watchAssets,
                             std::string("Reload the scene when a file it was made from changes (default: ") +
                                 (WatchAssetsByDefault() ? "on in a window" : "off") + ")");
  cli.add_flag("--ghost", o.ghost,
               "Headless and offscreen too: the ghost of the level's best run in the data folder, if switched on");

  CLI::App* check = cli.add_subcommand("check", "Check scenes, prefabs and assets (every one when no file is named)");
  check->add_option("files", o.checkFiles, "Files under the assets folder");

  CLI::App* replay = cli.add_subcommand(
      "replay", "Play a race recording back (in a window, or with --headless or --offscreen); see docs/replays.md");
  // Lets the main options follow the subcommand, as in "citydash replay run.cdreplay --headless".
  replay->fallthrough();
  // Required only once the replay subcommand is used; plain play needs no file.
  replay->add_option("file", o.replayFile, "The recording (.cdreplay)")->required();

  CLI::App* race =
      cli.add_subcommand("race", "Run headless autopilot races and report win rates and race times per level");
  race->fallthrough();
  // Given levels replace the default list: "--levels 2,5" races 2 and 5, not 1. The range applies
  // to each entry.
  race->add_option("--levels", o.raceLevels, "Levels to race, comma-separated (default 1)")
      ->delimiter(',')
      ->check(CLI::Range(1, 1000));
  race->add_option("--runs", o.raceRuns, "Races per level (default 20)")->check(CLI::Range(1, 100000));
  // The 0 that means one per core cannot be typed; it is had by leaving the option out.
  race->add_option("--threads", o.raceThreads, "Races run at once (default: one per core)")->check(CLI::Range(1, 256));
  race->add_option("--seed", o.raceSeed, "Seed of the steering noise; the same seed gives the same report");
  race->add_option("--noise", o.raceNoise, "Steering noise, 0 (every run alike) to 1 (default 0.3)")
      ->check(CLI::Range(0.0f, 1.0f));

  ParseResult result;
  // Help and version requests are thrown as kinds of ParseError, so they must be caught before it,
  // or they would end with status 2. All three leave the options empty, which tells the caller to
  // print the message and exit.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.message = cli.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.message = std::string("citydash ") + CITYDASH_VERSION + " (commit " + CITYDASH_COMMIT + ")";
    return result;
  } catch (const CLI::ParseError& e) {
    result.status = 2;
    result.message = std::string("citydash: ") + e.what() + " (see --help)";
    return result;
  }
  o.check = check->parsed();
  o.race = race->parsed();
  o.replayCommand = replay->parsed();
  o.dtGiven = dt->count() > 0;
  if (watch->count() > 0) o.watchAssets = watchAssets;
  // A rule between two options, which the range checks cannot express; -1 means no frame was
  // given. The reverse, a frame without a screenshot, is accepted.
  if (!o.screenshot.empty() && o.atFrame < 0) {
    result.status = 2;
    result.message = "citydash: --screenshot needs --at-frame N";
    return result;
  }
  result.options = o;
  return result;
}

bool WatchAssetsByDefault() { return CITYDASH_WATCH_ASSETS_BY_DEFAULT != 0; }

bool WatchAssets(const Options& o) {
  // An explicit choice wins in every mode: --watch-assets with --headless gives true. Left unset,
  // a headless run gives false even in a build that watches by default.
  return o.watchAssets.value_or(WatchAssetsByDefault() && !o.headless && !o.offscreen);
}

}  // namespace cd::app
