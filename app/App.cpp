#include "app/App.h"

#include <cstdio>

#include "app/Checker.h"
#include "app/CommandLine.h"
#include "app/DataPaths.h"
#include "app/Game.h"
#include "app/RaceCommand.h"
#include "app/ReplayCommand.h"

namespace cd::app {

int Run(int argc, char** argv) {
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

}  // namespace cd::app
