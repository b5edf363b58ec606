#pragma once
// The engine log: plain lines to standard error and to the trace, and a
// notification that components can subscribe to (the debug readouts count
// warnings and errors with it).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace cd {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

namespace Log {

/// Receives every message after it is written. Called on the main thread.
using Handler = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

void Info(std::string_view message);
/// A developer's note (a level script saying where it is): an Info line for
/// the trace and the subscribers, echoed to standard error only when debug
/// lines are asked for (SetEchoDebug, the game's --verbose).
void Debug(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Assert(std::string_view message);
/// An error caught by the frame loop; `context` says where (object, component, callback).
/// The trace and the subscribers get every one; standard error gets the first
/// of each distinct line, then the 10th, 100th, ... with the count so far, so
/// that a callback failing every frame does not bury everything else.
void Exception(std::string_view message, std::string_view context);
/// Callback errors since the last reset, and how many distinct lines they were.
long long CallbackErrorCount();
std::size_t DistinctCallbackErrors();
/// Forgets the callback errors seen (a new engine starts afresh).
void ResetCallbackErrors();
void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

/// Returns a token for Unsubscribe. Handlers added while a message is being
/// delivered first hear the next message.
int Subscribe(Handler handler);
void Unsubscribe(int token);

/// Standard-error echo; tests and the headless race turn it down.
void SetEchoToStderr(bool echo);
bool EchoToStderr();
/// Whether standard error also shows Debug lines (off by default).
void SetEchoDebug(bool echo);

}  // namespace Log
}  // namespace cd
