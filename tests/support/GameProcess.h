#pragma once
// Running the game binary from a test, as a player's shell would: the
// command's exit status and what it printed. For the suites whose targets
// define CITYDASH_BINARY (the app and replay tests).

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempAssets.h"

namespace cd::test {

/// A whole file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct GameRun {
  int status = -1;  // the exit status; -1 when killed by a signal
  std::string out;
  std::string err;
};

#ifdef CITYDASH_BINARY
/// Runs `citydash ARGS` with no input. The arguments go to the shell as they
/// are: tests pass their own constants and temporary folders only.
inline GameRun RunGame(const std::string& args) {
  TempAssets files;
  std::string out = files.dir() + "/out.txt";
  std::string err = files.dir() + "/err.txt";
  std::string command = std::string("'") + CITYDASH_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
  int raw = std::system(command.c_str());
  GameRun ran;
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  ran.out = ReadFile(out);
  ran.err = ReadFile(err);
  return ran;
}
#endif

}  // namespace cd::test
