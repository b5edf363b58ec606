#pragma once
// Crash reports: when the process dies of a crash (or a forced one), a short
// text file goes into the data folder with the time, the version, the last
// log lines and a backtrace; the next start mentions it in one log line.
//
// The report is written from the signal handler, so everything it needs (the
// path, the last lines) is kept ready beforehand in fixed buffers.

#include <string>
#include <string_view>

namespace cd::CrashReport {

/// The report's file name inside the data folder.
inline constexpr const char* kFileName = "crash-report.txt";
/// Where the previous run's report goes once the next start has seen it.
inline constexpr const char* kSeenFileName = "crash-report-previous.txt";

/// Starts keeping the last log lines and writes a report into `folder` when
/// the process gets a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT);
/// the signal then ends the process as it would have. Calling it again moves
/// the report to the new folder. Sanitizer builds keep their own handlers.
void Install(const std::string& folder);
/// Stops watching for crashes and forgets the folder (tests).
void Uninstall();
bool Installed();

/// Writes the report now, from ordinary code, with `reason` as its first
/// line; a later crash signal in the same process writes nothing more.
/// Returns false when there is no folder or the file cannot be written.
bool WriteNow(std::string_view reason);

/// If `folder` holds a report from an earlier run, moves it aside (to
/// kSeenFileName) and returns the one line that says so; else "".
std::string TakePrevious(const std::string& folder);

}  // namespace cd::CrashReport
