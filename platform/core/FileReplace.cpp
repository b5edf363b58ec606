#include "platform/core/FileReplace.h"

#include <fcntl.h>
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

std::atomic<void (*)(const std::string&)> g_replaced{nullptr};

void NoteReplaced(const std::string& path) {
  if (auto hook = g_replaced.load(std::memory_order_acquire)) hook(path);
}

}  // namespace

void SetFileReplacedHook(void (*hook)(const std::string& path)) { g_replaced.store(hook, std::memory_order_release); }

ReplaceResult ReplaceFile(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                          std::string& reason) {
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    reason = "cannot create '" + temp + "' (" + std::strerror(errno) + ")";
    return ReplaceResult::Failed;
  }
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  int error = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    if (ok) error = errno;
    ::unlink(temp.c_str());
    reason = "writing '" + path + "' failed (" + std::strerror(error) + ")";
    return ReplaceResult::Failed;
  }
  // The rename is durable only once the folder's entry is on disk too.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string shown = folder.empty() ? "." : folder.string();
  if (!SyncFolder(shown)) {
    reason = "could not flush the folder '" + shown + "' (" + std::strerror(errno) + ")";
    NoteReplaced(path);
    return ReplaceResult::FolderNotFlushed;
  }
  NoteReplaced(path);
  return ReplaceResult::Done;
}

}  // namespace cd
