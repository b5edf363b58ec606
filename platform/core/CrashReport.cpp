#include "platform/core/CrashReport.h"

// The browser's C library has no backtraces: its reports end at the log lines.
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define CD_HAS_BACKTRACE 1
#endif
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/DataFile.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"

namespace cd::CrashReport {
namespace {

constexpr int kLines = 24;
constexpr int kLineBytes = 240;
[[maybe_unused]] constexpr int kFrames = 64;  // of a backtrace, where there is one
// A report is a few kilobytes; a larger file of that name is not one of ours.
constexpr long long kMaxReportBytes = 1LL << 20;
constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler touches is here, sized in advance: a crash may come
// while the heap itself is broken.
struct State {
  char path[4096] = {};
  char lines[kLines][kLineBytes] = {};
  // The slot KeepLine fills next; once the ring is full, this is also the oldest line.
  int nextLine = 0;
  int lineCount = 0;
  int logToken = 0;
  bool installed = false;
  // Set before the file is opened, so a second crash while reporting does not start another
  // report.
  volatile std::sig_atomic_t written = 0;
  struct sigaction previous[kSignals.size()] = {};
};

State& state() {
  static State s;
  return s;
}

void Put(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  // write() may accept only part of the text, so the rest is offered again; an error gives up
  // silently.
  while (left > 0) {
    ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

void PutNumber(int fd, long value) {
  // Room for the 20 digits of a 64-bit value, a sign and the terminator; the digits are filled in
  // from the end.
  char buf[24];
  char* p = buf + sizeof buf - 1;
  *p = '\0';
  bool negative = value < 0;
  unsigned long v = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
  // Runs at least once, so that 0 prints as "0".
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (negative) *--p = '-';
  Put(fd, p);
}

void KeepLine(const std::string& message, const std::string&, LogType type) {
  State& s = state();
  char* line = s.lines[s.nextLine];
  int used = std::snprintf(line, kLineBytes, "%s: ", LogTypeName(type));
  if (used < 0) used = 0;
  // What is left after the prefix and the terminator: a 7-character prefix leaves 240 - 7 - 1 =
  // 232 bytes, and a longer message is cut there.
  std::size_t room = static_cast<std::size_t>(kLineBytes - std::min(used, kLineBytes - 1) - 1);
  std::size_t n = std::min(room, message.size());
  std::memcpy(line + used, message.data(), n);
  line[used + static_cast<int>(n)] = '\0';
  // A message of several lines stays one line of the report.
  for (char* c = line; *c; ++c) {
    if (*c == '\n' || *c == '\r') *c = ' ';
  }
  s.nextLine = (s.nextLine + 1) % kLines;
  if (s.lineCount < kLines) ++s.lineCount;
}

// Writes the whole report; safe to call from a signal handler.
bool Write(const char* reason, int signal) {
  State& s = state();
  if (s.written || s.path[0] == '\0') return false;
  s.written = 1;
  int fd = ::open(s.path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  Put(fd, "citydash crash report\nreason: ");
  Put(fd, reason);
  if (signal != 0) {
    Put(fd, " (signal ");
    PutNumber(fd, signal);
    Put(fd, ")");
  }
  char when[32] = "unknown";
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (::gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  Put(fd, "\ntime: ");
  Put(fd, when);
  Put(fd, "\nversion: ");
  Put(fd, SystemInfo::Version());
  Put(fd, "\nlast log lines:\n");
  int first = (s.nextLine - s.lineCount + kLines) % kLines;
  for (int i = 0; i < s.lineCount; ++i) {
    Put(fd, "  ");
    Put(fd, s.lines[(first + i) % kLines]);
    Put(fd, "\n");
  }
#ifdef CD_HAS_BACKTRACE
  Put(fd, "backtrace:\n");
  void* frames[kFrames];
  int depth = ::backtrace(frames, kFrames);
  ::backtrace_symbols_fd(frames, depth, fd);
#endif
  ::fsync(fd);
  ::close(fd);
  return true;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "crash: invalid memory access (SIGSEGV)";
    case SIGBUS: return "crash: bus error (SIGBUS)";
    case SIGFPE: return "crash: arithmetic error (SIGFPE)";
    case SIGILL: return "crash: illegal instruction (SIGILL)";
    case SIGABRT: return "crash: aborted (SIGABRT)";
    default: return "crash";
  }
}

void OnCrashSignal(int signal) {
  Write(SignalName(signal), signal);
  // Die of the same signal, as the process would have without us.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  return false;
#endif
}

}  // namespace

void Install(const std::string& folder) {
  State& s = state();
  std::string ignored;  // no folder, no report: the game runs on without one
  DataFolder::Make(folder, ignored);
  std::string path = (std::filesystem::path(folder) / kFileName).string();
  if (path.size() >= sizeof s.path) path.clear();  // no report rather than a cut path
  std::memcpy(s.path, path.c_str(), path.size() + 1);
  s.written = 0;
  if (s.installed) return;
  s.installed = true;
  s.logToken = Log::Subscribe(&KeepLine);
#ifdef CD_HAS_BACKTRACE
  // backtrace() loads its unwinder on first use; do that now, not in a crash.
  void* warm[2];
  ::backtrace(warm, 2);
#endif
  if (SanitizerBuild()) return;
  struct sigaction action {};
  action.sa_handler = &OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &s.previous[i]);
}

void Uninstall() {
  State& s = state();
  if (!s.installed) return;
  Log::Unsubscribe(s.logToken);
  // Without hooks, previous is still zeroed, and restoring it would replace the sanitizer's
  // handlers with the default action.
  if (!SanitizerBuild()) {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &s.previous[i], nullptr);
  }
  // Also empties the path, so Write refuses until the next Install.
  s = State{};
}

bool Installed() { return state().installed; }

bool WriteNow(std::string_view reason) {
  // Write needs a terminated string, which a string_view does not promise; a reason over 239 bytes
  // is cut.
  char text[kLineBytes];
  std::size_t n = std::min(reason.size(), sizeof text - 1);
  std::memcpy(text, reason.data(), n);
  text[n] = '\0';
  // Signal 0 leaves out the "(signal N)" part.
  return Write(text, 0);
}

std::string TakePrevious(const std::string& folder) {
  namespace fs = std::filesystem;
  fs::path report = fs::path(folder) / kFileName;
  std::error_code ec;
  if (!fs::is_regular_file(report, ec)) return {};
  std::string reason = "unknown reason", when = "unknown time";
  std::string text, why;
  DataFile::ReadFile(report.string(), text, why, kMaxReportBytes);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t nl = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(std::min(nl + 1, rest.size()));
    if (line.starts_with("reason: ")) reason = line.substr(8);
    if (line.starts_with("time: ")) when = line.substr(6);
  }
  fs::path seen = fs::path(folder) / kSeenFileName;
  fs::rename(report, seen, ec);
  if (ec) return "the previous run crashed (" + when + ", " + reason + "); its report is " + report.string();
  return "the previous run crashed (" + when + ", " + reason + "); its report is " + seen.string();
}

}  // namespace cd::CrashReport
