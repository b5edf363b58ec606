#include "platform/core/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace cd {
namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

namespace {

std::atomic<void (*)(const std::string&)> g_replaced{nullptr};

enum class Existing { Replace, Keep };

// link() as Put needs it: the browser's file system has no hard links, and
// there the one thread that saves checks for the name, then renames.
int LinkNew(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != ENOSYS && errno != EPERM && errno != EMLINK) return -1;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

ReplaceResult Put(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                  std::string& reason, Existing existing, bool& taken) {
  taken = false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    reason = "cannot create '" + temp + "' (" + std::strerror(errno) + ")";
    return ReplaceResult::Failed;
  }
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  int error = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    // link() refuses a name that exists, where rename() would replace it.
    const int put = existing == Existing::Replace ? ::rename(temp.c_str(), path.c_str()) : LinkNew(temp, path);
    if (put != 0) {
      ok = false;
      error = errno;
      taken = existing == Existing::Keep && error == EEXIST;
    }
  }
  // After a rename in place of the link, temp is gone already.
  if (!ok || existing == Existing::Keep) ::unlink(temp.c_str());
  if (!ok) {
    reason = "writing '" + path + "' failed (" + std::strerror(error) + ")";
    return ReplaceResult::Failed;
  }
  // The new name is durable only once the folder's entry is on disk too.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string shown = folder.empty() ? "." : folder.string();
  const bool flushed = SyncFolder(shown);
  if (!flushed) reason = "could not flush the folder '" + shown + "' (" + std::strerror(errno) + ")";
  if (auto hook = g_replaced.load(std::memory_order_acquire)) hook(path);
  return flushed ? ReplaceResult::Done : ReplaceResult::FolderNotFlushed;
}

}  // namespace

void SetFileReplacedHook(void (*hook)(const std::string& path)) { g_replaced.store(hook, std::memory_order_release); }

ReplaceResult ReplaceFile(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                          std::string& reason) {
  bool taken = false;
  return Put(path, temp, data, mode, reason, Existing::Replace, taken);
}

ReplaceResult CreateNewFile(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                            std::string& reason, bool& taken) {
  return Put(path, temp, data, mode, reason, Existing::Keep, taken);
}

}  // namespace cd
