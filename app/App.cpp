#include "app/App.h"

#include <csignal>
#include <cstdio>
#include <new>

#include "app/Checker.h"
#include "app/CommandLine.h"
#include "app/DataPaths.h"
#include "app/Game.h"
#include "app/RaceCommand.h"
#include "app/ReplayCommand.h"

namespace cd::app {

namespace {

int RunCommand(int argc, char** argv) {
  ParseResult parsed = ParseCommandLine(argc, argv);
  if (!parsed.options) {
    std::FILE* out = parsed.status == 0 ? stdout : stderr;
    std::fprintf(out, "%s\n", parsed.message.c_str());
    return parsed.status;
  }
  Options options = *parsed.options;
  if (options.assetsDir.empty()) options.assetsDir = DefaultAssetsDir();
  if (options.check) return RunCheck(options.assetsDir, options.checkFiles);
  if (options.race) return RunRaces(options);
  if (options.replayCommand) return RunReplay(options);
  return RunGame(options);
}

}  // namespace

int Run(int argc, char** argv) {
  // A file-size limit (ulimit -f) makes a save fail with its reason instead
  // of ending the game mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return RunCommand(argc, argv);
  } catch (const std::bad_alloc&) {
    // Every allocation failure comes here: in loading, a frame or drawing.
    std::fputs("citydash: out of memory: the game needs more memory than this system lets it have\n", stderr);
    return 2;
  }
}

}  // namespace cd::app
