#pragma once
// The developer console: a panel drawn over the game (Dear ImGui, through the
// overlay) with tabs for the log, the game's events, the scene inspector,
// performance, settings and facts about the screen, input and the build.
//
// Opening can ask for an entry code. The code is a setting, never part of the
// program: the environment variable CITYDASH_CONSOLE_CODE (the code itself),
// else the settings key "ConsoleEntryCode", which holds only a salted digest
// (a plain code found there is replaced by its digest when first read). With
// no code set, the console opens without asking. The code is never logged.
//
// The console keeps what it shows from the moment Install() runs (the game
// does it at start), so that opening it later shows what already happened.
// While closed it draws nothing and takes no input from the game.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace cd {

/// The tabs, numbered as scene data stores them.
enum class ConsoleTab : int {
  Log = 0,
  Inspector = 1,
  Performance = 2,
  Settings = 3,
  Screen = 4,
  Input = 5,
  System = 6,
  GameEvents = 7,
};

/// Names of the tabs in number order, as scene data may write them.
const std::vector<std::string>& ConsoleTabNames();

namespace Console {

inline constexpr const char* kEntryCodeVariable = "CITYDASH_CONSOLE_CODE";
inline constexpr const char* kEntryCodeSetting = "ConsoleEntryCode";

/// Starts keeping log lines, game events and frame statistics for the
/// current engine, and draws the panel while it is open.
void Install();
bool Installed();

/// Opens the panel at `tab`. With `checkEntryCode` and a code set, the panel
/// first asks for the code and shows the tab once it was given.
void Open(ConsoleTab tab, bool checkEntryCode = true);
void Close();
bool IsOpen();
/// Open and waiting for the entry code.
bool IsLocked();
ConsoleTab tab();

/// Gives the entry code to a locked panel; true when it unlocked it.
bool SubmitEntryCode(std::string_view code);
/// Stores a new entry code (its digest) in the settings; "" removes it.
void SetEntryCode(std::string_view code);
bool HasEntryCode();

struct LogLine {
  LogType type = LogType::Log;
  long long frame = 0;
  std::string message;
};
/// The kept log lines of the given kinds (a bit per LogType value) whose
/// text contains `search` (case-insensitive), oldest first.
std::vector<const LogLine*> LogLines(unsigned kinds = ~0u, std::string_view search = {});
/// The kept game events (scene loads, activations, animator parameters) as
/// their trace lines, oldest first, filtered like the log.
std::vector<const std::string*> GameEvents(std::string_view search = {});

}  // namespace Console
}  // namespace cd
