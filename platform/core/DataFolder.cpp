/*
 * Creates folders one path part at a time, locks through an open descriptor, and names temporary
 * files so that a later run can tell whose they were. TempPath writes the process id into the
 * name, IsTempName parses it back out, and SweepTemps passes it to WriterGone, so a change to the
 * name's form has to be made in both. The counter is the only state the functions share.
 */
#include "platform/core/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace cd::DataFolder {
namespace {

constexpr std::string_view kTempMarker = ".tmp-";
constexpr const char* kLockName = "/.lock";

// Process-wide, so that two engines of one process writing into one folder
// never pick the same name.
std::atomic<unsigned> g_tempCounter{0};

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Signal 0 delivers nothing and only tests the id. A process that exists but may not be signalled
// gives EPERM, so it counts as alive.
bool WriterGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

bool Make(const std::string& folder, std::string& reason) {
  namespace fs = std::filesystem;
  fs::path path = fs::path(folder).lexically_normal();
  fs::path built;
  for (const fs::path& part : path) {
    built /= part;
    if (part.empty() || part == "/") continue;
    if (::mkdir(built.c_str(), kFolderMode) == 0 || errno == EEXIST) continue;
    reason = "cannot create the folder '" + built.string() + "' (" + std::strerror(errno) + ")";
    return false;
  }
  // EEXIST above is accepted whatever holds the name, even a plain file, so the finished path is
  // checked here.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    reason = "cannot create the folder '" + folder + "' (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    reason = "cannot create the folder '" + folder + "' (something that is not a folder has its name)";
    return false;
  }
  return true;
}

Lock::Lock(const std::string& folder) {
  const std::string path = folder + kLockName;
  // O_CLOEXEC keeps a program started by the game from inheriting the descriptor, which would hold
  // the lock after this object closes it.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    reason_ = "cannot open the lock '" + path + "' (" + std::strerror(errno) + ")";
    return;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    reason_ = "cannot take the lock '" + path + "' (" + std::strerror(errno) + ")";
    ::close(fd);
    return;
  }
  fd_ = fd;
}

Lock::~Lock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

std::string TempPath(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target(path);
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string name = ".";
  name.append(target.filename().string())
      .append(kTempMarker)
      .append(std::to_string(::getpid()))
      .append("-")
      .append(std::to_string(g_tempCounter++));
  // For "saves/run.txt", process 42 and counter 0 this gives "saves/.run.txt.tmp-42-0".
  return (folder / name).string();
}

bool IsTempName(std::string_view name, long& pid) {
  // .NAME.tmp-PID-N, or the settings' older settings.txt.tmp-PID-N.
  const std::size_t marker = name.rfind(kTempMarker);
  if (marker == std::string_view::npos) return false;
  std::string_view target = name.substr(0, marker);
  if (!(target.size() > 1 && target[0] == '.') && target != "settings.txt") return false;
  std::string_view rest = name.substr(marker + kTempMarker.size());
  const std::size_t dash = rest.find('-');
  // AllDigits refuses signs and a further dash: "42-0-1" leaves "0-1" after the first dash and
  // fails.
  if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1)))
    return false;
  auto r = std::from_chars(rest.data(), rest.data() + dash, pid);
  // An id too large for a long fails here, and so does 0, which kill would take as the caller's
  // whole process group.
  return r.ec == std::errc() && pid > 0;
}

int SweepTemps(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  const time_t now = ::time(nullptr);
  while (dirent* entry = ::readdir(dir)) {
    long pid = 0;
    if (!IsTempName(entry->d_name, pid)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A writer still alive may be about to rename its file; one whose id
    // came back to another process is recognised by the file's age.
    const bool old = now - st.st_mtime > kStaleTempSeconds;
    if (pid == ::getpid() && !old) continue;
    // A file 601 seconds old goes even if its id is in use; at 600 it stays unless the writer has
    // ended.
    if (!old && !WriterGone(pid)) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace cd::DataFolder
